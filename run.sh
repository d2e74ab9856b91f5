#!/usr/bin/env bash
# Installs what is missing, builds the game (Release) and starts it from here.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZORV_TESTS=OFF -DZORV_SANITIZE=OFF >/dev/null
cmake --build build --target zorv-tivorak -j"$(nproc)"
exec ./build/zorv-tivorak "$@"
