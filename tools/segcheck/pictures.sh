#!/bin/sh
# Makes the level pictures of docs/levels with segcheck: the contact sheet of
# every segment and three levels.  Run from the repository's root, after a
# build:  tools/segcheck/pictures.sh [FOLDER [SEGCHECK]]
set -e
out=${1:-docs/levels}
segcheck=${2:-build/segcheck}
mkdir -p "$out"
"$segcheck" --sheet "$out/segments.png"
"$segcheck" --picture "$out/level-5-9-13-18.png" 5 9 13 18
"$segcheck" --picture "$out/level-3-8-14-4.png" 3 8 14 4 --theme 1
"$segcheck" --picture "$out/level-11-6-20-17.png" 11 6 20 17
