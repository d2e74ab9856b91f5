#!/usr/bin/env bash
# Installs what is missing, builds the game, tools and tests with the address
# and undefined-behaviour sanitizers, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_TESTS=ON -DZORV_SANITIZE=ON >/dev/null
cmake --build build -j"$(nproc)"
cd build
ctest --output-on-failure "$@"
