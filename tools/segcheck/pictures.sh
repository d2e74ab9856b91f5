#!/bin/sh
# Makes the level pictures of docs/levels with segcheck: the contact sheet of
# every segment and three levels.  Run from the repository's root, after a
# build:  tools/segcheck/pictures.sh [FOLDER [SEGCHECK]]
set -e
out=${1:-docs/levels}
segcheck=${2:-build/segcheck}
mkdir -p "$out"
"$segcheck" --sheet "$out/segments.png"
"$segcheck" --picture "$out/level-1-9-23-16.png" 1 9 23 16
"$segcheck" --picture "$out/level-7-5-17-22.png" 7 5 17 22 --theme 1
"$segcheck" --picture "$out/level-11-6-21-19.png" 11 6 21 19
