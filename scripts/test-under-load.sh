#!/usr/bin/env bash
# Runs ./test.sh (with any arguments for ctest) while two busy processes keep
# both cores loaded, as a shared or slow machine would: the tests must hold
# there too.  ZORV_LOAD_RUNS=3 runs it three times in a row.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
stress-ng --cpu 2 --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT
for ((run = 1; run <= ${ZORV_LOAD_RUNS:-1}; run++)); do
  echo "== run $run under load: $(cut -d' ' -f1-3 /proc/loadavg)"
  ./test.sh "$@"
done
