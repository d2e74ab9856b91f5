#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer, fuzzes each for a while,
# and keeps in fuzz/corpus/<target> the smallest set of inputs that covers
# every path found (old corpus, seeds and new finds merged with -merge=1).
# Usage: fuzz/run.sh [seconds per target, default 600] [segment|module ...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
secs=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(segment module)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_SANITIZE=ON -DZORV_FUZZ=ON >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d /tmp/zorv-fuzz-run-XXXXXX)
echo "work folder (removed at the end unless something fails): $work"

seed() {  # seed inputs for target $1 into folder $2
  case "$1" in
    segment)
      cp data/Seg-* "$2"/ 2>/dev/null || true
      head -c 200 data/Seg-1 >"$2/short" 2>/dev/null || true ;;
    module)
      python3 fuzz/make_module_seed.py "$2/tiny.it" ;;
  esac
}

for t in "${targets[@]}"; do
  fuzzer=$root/build-fuzz/fuzz/fuzz_$t
  mkdir -p "$work/$t/new" "$work/$t/seeds" "$work/$t/merged" "fuzz/corpus/$t"
  seed "$t" "$work/$t/seeds"
  # New finds go to the first folder; the saved corpus stays as it is until
  # the merge below.
  status=0
  "$fuzzer" -max_total_time="$secs" -timeout=20 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="$work/$t/" "$work/$t/new" "$root/fuzz/corpus/$t" "$work/$t/seeds" \
    >"$work/$t/fuzz.log" 2>&1 || status=$?
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)|^stat::|ERROR|SUMMARY' "$work/$t/fuzz.log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$t failed (status $status); see $work/$t/fuzz.log and the crash- file there" >&2
    exit 1
  fi
  "$fuzzer" -merge=1 "$work/$t/merged" "$root/fuzz/corpus/$t" "$work/$t/new" "$work/$t/seeds" \
    >"$work/$t/merge.log" 2>&1
  rm -f "fuzz/corpus/$t"/*
  cp "$work/$t/merged"/* "fuzz/corpus/$t"/
  echo "fuzz_$t: $(ls "fuzz/corpus/$t" | wc -l) corpus files, $(du -sh "fuzz/corpus/$t" | cut -f1)"
done
rm -rf "$work"  # kept only when something failed
