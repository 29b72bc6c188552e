#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs a Windows program under Wine, as CMake's cross-compiling emulator for
# the tests of the Windows build:
#   tests/windows/wine.sh [--raw] PROGRAM.exe [ARGUMENT]...
# The program's standard output and error pass through files (Wine's helper
# processes would keep a pipe open after the program's end); its exit code is
# the program's. Line ends come as LF, unless --raw leaves the bytes as they
# are. The Wine prefix is WINEPREFIX (one per test run, tests/windows/run.sh),
# else wine-prefix in the build folder, made on first use; its wineserver
# stays up (-p60) for the programs that follow.
set -u
raw=false
if [ "${1:-}" = --raw ]; then
  raw=true
  shift
fi
exe=$1
shift

pick() {
  for p in "$@"; do
    if command -v "$p" >/dev/null 2>&1; then
      command -v "$p"
      return
    fi
  done
  echo "wine.sh: Wine is not installed (apt-get install wine64)" >&2
  exit 127
}
wine=${TU_WINE:-$(pick /usr/lib/wine/wine64 wine64 wine)}
wineserver=${TU_WINESERVER:-$(pick /usr/lib/wine/wineserver64 wineserver)}

if [ -z "${WINEPREFIX:-}" ]; then
  dir=$(cd "$(dirname "$exe")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  WINEPREFIX=$dir/wine-prefix
fi
export WINEPREFIX WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko to offer, no menu entries in the Linux desktop.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}

# The prefix is made once, by the first of the programs that start together;
# the others wait until it is complete (programs started while Wine still
# sets it up hang at times).
if [ ! -f "$WINEPREFIX/.ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.ready" ]; then
      "$wine" wineboot --init </dev/null >/dev/null 2>&1
      "$wineserver" -w
      touch "$WINEPREFIX/.ready"
    fi
  ) 9>"$WINEPREFIX.lock"
fi
# One server for the prefix, kept up between programs (a second one started
# here ends at once), and gone a minute after the last: the tests' discovery
# at build time leaves none behind.
"$wineserver" -p60 </dev/null >/dev/null 2>&1

out=$(mktemp)
err=$(mktemp)
"$wine" "$exe" "$@" >"$out" 2>"$err"
code=$?
if $raw; then
  cat "$out"
  cat "$err" >&2
else
  tr -d '\r' <"$out"
  tr -d '\r' <"$err" >&2
fi
rm -f "$out" "$err"
exit $code
