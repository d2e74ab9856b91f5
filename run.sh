#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it from here.
# The Release build has a folder of its own, build-release/, so that it and
# the sanitizer build of ./test.sh (build/) do not rebuild each other.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF -DZORV_SANITIZE=OFF >/dev/null
cmake --build build-release --target zorv-tivorak -j"$(nproc)"
exec ./build-release/zorv-tivorak "$@"
