#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the README's pictures with the headless mode of the build itself:
# a screenshot of every screen, and animations of the marquee and of the
# walking figure (frames assembled with ImageMagick's convert). Installs
# ImageMagick and what building needs when missing; builds the two programs
# into BUILD_DIR (configured as a Release build without tests when new).
#   scripts/make-screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/setup.sh --for=screenshots
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTU_TESTS=OFF -DTU_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target tika umzug >/dev/null
out=docs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
tika="$build/tika/tika --headless --date=1995-03-05 --time=09:04"
umzug="$build/umzug/umzug --headless"

# tika: greeting (before its fade), calendar, info box (after its fade-in).
$tika --screenshot=300:"$out/tika-greeting.png" --screenshot=8000:"$out/tika-calendar.png" \
  --key=10000:Enter --screenshot=13000:"$out/tika-infobox.png" 1995 >/dev/null
# umzug: the marquee after four seconds, the notice at the end.
$umzug --screenshot=4000:"$out/umzug-marquee.png" --key=6000:Enter \
  --screenshot=7000:"$out/umzug-notice.png" >/dev/null

# The marquee: one frame every two retraces (70.09 Hz), four seconds.
args=()
for i in $(seq 0 139); do args+=(--screenshot=$((1000 + i * 2854 / 100)):"$tmp/m$(printf %03d "$i").png"); done
$umzug "${args[@]}" --key=6000:Enter >/dev/null
convert -delay 3 -loop 0 "$tmp"/m*.png -layers Optimize "$out/umzug-marquee.gif"

# The walking figure: every pass (300 ms) of one walk there and back.
args=()
for i in $(seq 0 167); do args+=(--screenshot=$((3500 + i * 300)):"$tmp/f$(printf %03d "$i").png"); done
$tika "${args[@]}" --key=55000:Enter 1995 >/dev/null
for f in "$tmp"/f*.png; do convert "$f" -crop 150x40+0+30 +repage -scale 200% "$f"; done
convert -delay 30 -loop 0 "$tmp"/f*.png -layers Optimize "$out/tika-figure.gif"
ls -l "$out"
