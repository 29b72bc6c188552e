#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The headless-only build (the headless preset, TU_WINDOW=OFF, in
# build-headless): built with its tests, which pass; no SDL2 header reaches
# any of its objects; the programs run headless, and without --headless they
# refuse with one line and exit code 2 (the terminal host, which is in this
# build, when asked for or on a terminal without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-headless

cmake --workflow --preset headless

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
mapfile -t deps < <(find "$build" -name '*.o.d')
((${#deps[@]} > 0)) || fail "no dependency files in $build"
if with_sdl=$(grep -l 'SDL2/' "${deps[@]}"); then
  fail "SDL2 headers in a build without the window: $with_sdl"
fi

out=$("$build/tika/tika" --headless --date=1995-03-05 --key=3000:Enter 1996) ||
  fail "tika --headless ended with $?"
grep -q 'ist Freeware' <<<"$out" || fail "tika --headless showed no info box: $out"
out=$("$build/umzug/umzug" --headless --key=1000:Enter) || fail "umzug --headless ended with $?"
grep -q 'Beachten Sie bitte die neue Anschrift' <<<"$out" || fail "umzug --headless showed no notice"

set +e
err=$("$build/tika/tika" 1996 2>&1 >/dev/null)
code=$?
set -e
((code == 2)) || fail "tika without --headless ended with $code, not 2"
[[ $err == "tika: this build has no window (built with TU_WINDOW=OFF); use --headless to run without one" ]] ||
  fail "tika without --headless said: $err"
# The terminal host is in this build too: asked for without a terminal, it
# refuses with its own line.
set +e
err=$("$build/tika/tika" --terminal 1996 2>&1 </dev/null >/dev/null)
code=$?
set -e
((code == 2)) || fail "tika --terminal without a terminal ended with $code, not 2"
[[ $err == "tika: cannot run in the terminal: standard input is not a terminal; use --headless to run without one" ]] ||
  fail "tika --terminal without a terminal said: $err"
echo "OK: the headless-only build"
