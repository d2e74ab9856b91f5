#!/usr/bin/env bash
# Builds the .deb twice from the last commit, in two fresh clones in folders
# of different names, one after the other, with a different umask, time
# zone and locale each, and SOURCE_DATE_EPOCH from the commit, as Debian's
# reproducible builds do; then compares the two packages byte for byte.
# Where they differ it says which files inside them differ.
#
#   scripts/check-reproducible.sh [--keep DIR] [WORK-FOLDER]
#
# Only the committed state is built: commit first.  --keep copies the
# package into DIR when the two agree.  The work folder (by default a new
# one under /tmp) is removed at the end unless the packages differ or a build
# fails.  No compiler cache is used, so that each build compiles every file
# itself, and only the targets whose files the package holds are built.
# Exit status: 0 identical, 1 different, 2 the check failed to run, 77 no git
# checkout or no dpkg-deb to look at.
set -euo pipefail

keep=
if [ "${1:-}" = --keep ]; then
  keep=${2:?--keep needs a folder}
  shift 2
fi
if ! source=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel 2>/dev/null) ||
   ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: needs a git checkout and dpkg-deb"
  exit 77
fi
commit=$(git -C "$source" rev-parse HEAD)
SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH
work=${1:-$(mktemp -d /tmp/zorv-repro-XXXXXX)}
mkdir -p "$work"
jobs=${ZORV_REPRO_JOBS:-2}
# What the package holds is made by these; cpack is kept from building the
# rest (the data tools) first.
targets=(zorv-tivorak icons)

# build NAME UMASK TZ LOCALE: a clone in $work/NAME, its package in
# $work/NAME.out, what the build said in $work/NAME.log
build() {
  local clone=$work/$1 out=$work/$1.out log=$work/$1.log
  rm -rf -- "$clone" "$out"
  # (errexit does not hold inside a tested command: each step is chained.)
  if ! (
    umask "$2" && export TZ=$3 LC_ALL=$4 && unset CMAKE_CXX_COMPILER_LAUNCHER &&
    git clone --quiet --no-hardlinks "$source" "$clone" &&
    git -C "$clone" checkout --quiet --detach "$commit" &&
    cmake -S "$clone" -B "$clone/build-release" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON &&
    cmake --build "$clone/build-release" -j"$jobs" --target "${targets[@]}" &&
    # The members of the .deb take their modes from the packer's umask;
    # dpkg-buildpackage packs under 022, and so does this.
    umask 022 &&
    cpack -G DEB --config "$clone/build-release/CPackConfig.cmake" -B "$out"
  ) >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "check-reproducible: the build in $clone failed; all it said is in $log" >&2
    exit 2
  fi
  local debs=("$out"/*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "check-reproducible: no single .deb in $out" >&2
    exit 2
  fi
}

# unpack DEB FOLDER: the members of the ar archive, the control files, the
# installed files and their listing
unpack() {
  mkdir -p "$2/members" "$2/control" "$2/data"
  (cd "$2/members" && ar x "$1")
  dpkg-deb --control "$1" "$2/control"
  dpkg-deb --extract "$1" "$2/data"
  dpkg-deb --contents "$1" >"$2/listing"
}

start=$(date +%s)
build first 022 UTC C
# The second build's files are written at least a second later.
sleep 1
build second-clone-elsewhere 002 Pacific/Auckland C.UTF-8
seconds=$(($(date +%s) - start))

a=$(echo "$work"/first.out/*.deb)
b=$(echo "$work"/second-clone-elsewhere.out/*.deb)
if cmp -s "$a" "$b"; then
  echo "reproducible: $(basename "$a") is the same in both builds" \
    "(sha256 $(sha256sum <"$a" | cut -c1-16)..., SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH," \
    "both builds in ${seconds} s)"
  if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp -- "$a" "$keep/"
  fi
  rm -rf -- "$work"
  exit 0
fi

echo "NOT reproducible: $a and $b differ" >&2
unpack "$a" "$work/a"
unpack "$b" "$work/b"
diff -r "$work/a/control" "$work/b/control" >&2 || true
diff "$work/a/listing" "$work/b/listing" >&2 || true
diff -rq "$work/a/data" "$work/b/data" >&2 || true
for m in "$work"/a/members/*; do
  cmp -s "$m" "$work/b/members/$(basename "$m")" ||
    echo "member $(basename "$m") differs" >&2
done
echo "(kept in $work)" >&2
exit 1
