#!/usr/bin/env bash
# Installs the Debian packages that a set of needs asks for, and only those
# that are missing.  Usage: scripts/install-deps.sh build|test|bench|fuzz ...
set -euo pipefail

# Xlib and its RandR, Xinerama, RENDER and shared-memory extensions: the game
# talks to the window manager, reads the monitors and has the X server
# enlarge its frames.
build_pkgs=(g++ cmake pkg-config make liballegro4-dev libmodplug-dev libpng-dev
            libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxrender-dev)
# cpack finds a .deb's dependencies with dpkg-shlibdeps, and makes no package
# without it.
build_pkgs+=(dpkg-dev)
test_pkgs=(googletest libgtest-dev xvfb xdotool x11-utils imagemagick python3 openbox
           libxmp-dev libopenmpt-dev)
# Monitors laid out on the virtual screen (xrandr --setmonitor).
test_pkgs+=(x11-xserver-utils)
# The install and package checks: a window manager as on a desktop, the
# validators of the desktop entry, the metainfo and the man page, Debian's
# package and hardening checks, and the REUSE licence check.
test_pkgs+=(openbox desktop-file-utils appstream groff-base lintian devscripts reuse)
# Two busy processes beside the tests (scripts/test-under-load.sh).
test_pkgs+=(stress-ng)
bench_pkgs=(libbenchmark-dev valgrind xvfb xdotool python3 openbox)
# The real-binary timings: keys sent through XTest, and the screen watched
# for changes (DAMAGE) instead of grabbed over and over.
bench_pkgs+=(libxtst-dev libxdamage-dev)
fuzz_pkgs=(clang libclang-rt-dev)

want=()
for need in "$@"; do
  case "$need" in
    build) want+=("${build_pkgs[@]}") ;;
    test)  want+=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
    bench) want+=("${build_pkgs[@]}" "${bench_pkgs[@]}") ;;
    fuzz)  want+=("${build_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
    *) echo "install-deps: unknown need '$need'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: need root or sudo to install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
