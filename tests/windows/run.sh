#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows build's tests under Wine:
#   tests/windows/run.sh [WINDOWS_BUILD [LINUX_BUILD]]   (build-windows, build-dev)
# WINDOWS_BUILD is made by scripts/build-windows.sh (or the windows preset);
# LINUX_BUILD is a native build of the same sources. In order:
#   1. the in-process suite of the Windows build (ctest, through wine.sh);
#   2. headless runs of tika.exe and umzug.exe beside those of the Linux
#      programs with the same options: PNGs, screen dumps, the echo, the
#      messages and exit codes the same bytes;
#   3. what a Windows user may get wrong: non-ASCII and over-long paths, a
#      missing or wrong SDL2.dll, an unwritable folder, a closed or full
#      standard output;
#   4. the installer: setup.exe /S, its entries, the installed tika.exe, the
#      uninstaller leaving nothing behind;
#   5. the window on Xvfb: its pixels, typed keys, PrintScreen, Alt+Enter,
#      closing, --hold; Ctrl-C in the console (tests/windows/wine_runs).
# One Wine prefix for the run, made fresh, with one wineserver kept up for it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source_dir=$PWD
build=$(realpath "${1:-build-windows}")
linux=$(realpath "${2:-build-dev}")
wine_sh=$source_dir/tests/windows/wine.sh
jobs=${TU_JOBS:-6}
start=$(date +%s)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$build/CMakeCache.txt" ] || fail "$build is no build folder (run scripts/build-windows.sh)"
[ -f "$linux/CMakeCache.txt" ] || fail "$linux is no build folder of the Linux programs"
cmake --build "$build" -j"$jobs" >/dev/null
cmake --build "$build" --target windows_packages >/dev/null
cmake --build "$linux" -j"$jobs" --target tika umzug >/dev/null

wineserver=$(command -v /usr/lib/wine/wineserver64 wineserver | head -n 1)
wine=$(command -v /usr/lib/wine/wine64 wine64 wine | head -n 1)
work=$build/wine-run
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# A server left by a run that was cut short goes with its prefix.
if [ -d "$WINEPREFIX" ]; then "$wineserver" -k 2>/dev/null || true; fi
rm -rf "$work"
mkdir -p "$work"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Command lines and file names pass between Linux and Windows as UTF-8.
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# Made as wine.sh makes it, then with its server kept up.
"$wine_sh" "$build/tika/tika.exe" --version >/dev/null
echo "Wine prefix ready after $(($(date +%s) - start)) s"

# ---- 1. The in-process suite -------------------------------------------------
ctest --test-dir "$build" -j"$jobs" --output-on-failure --timeout 300 >"$work/ctest.log" 2>&1 ||
  { tail -40 "$work/ctest.log"; fail "the in-process suite under Wine"; }
grep -E '^[0-9]+% tests passed' "$work/ctest.log"

# ---- 2. The same runs on both systems ----------------------------------------
# run SYSTEM NAME PROGRAM ARGUMENT...: in the folder $work/SYSTEM/NAME, with
# stdout, stderr (CR LF made LF) and the exit code beside it.
run() {
  local system=$1 name=$2 program=$3
  shift 3
  local dir=$work/$system/$name
  mkdir -p "$dir"
  local code=0
  if [ "$system" = linux ]; then
    (cd "$dir" && "$linux/$program/$program" "$@" >../"$name".out 2>../"$name".err) || code=$?
  else
    (cd "$dir" && "$wine_sh" --raw "$build/$program/$program.exe" "$@" >../"$name".out \
      2>../"$name".err.crlf) || code=$?
    tr -d '\r' <"$dir.err.crlf" >"$dir.err"
    rm "$dir.err.crlf"
  fi
  echo "$code" >"$dir.code"
}

# same NAME PROGRAM ARGUMENT...: both runs give the same files, bytes and code.
same() {
  local name=$1
  run linux "$@"
  run windows "$@"
  diff -r "$work/linux/$name" "$work/windows/$name" >/dev/null ||
    fail "$name: the files differ: $(diff -rq "$work/linux/$name" "$work/windows/$name" | head -3)"
  for part in out err code; do
    cmp -s "$work/linux/$name.$part" "$work/windows/$name.$part" ||
      fail "$name: $part differs: $(diff <(od -c "$work/linux/$name.$part") \
        <(od -c "$work/windows/$name.$part") | head -6)"
  done
  local files
  files=$(find "$work/windows/$name" -type f | wc -l)
  echo "same on both: $name (exit $(cat "$work/windows/$name.code"), $files files," \
    "$(wc -c <"$work/windows/$name.out") bytes of echo)"
}

tika=(tika --headless --date=1995-03-05 --time=09:04)
umzug=(umzug --headless)
same calendar "${tika[@]}" --screenshot=300:greeting.png --screenshot=8000:calendar.png \
  --key=10000:Enter --screenshot=13000:infobox.png --dump-screen=dump.bin 1995
same range_message "${tika[@]}" --screenshot=2000:message.png --dump-screen=dump.bin 1800
same leap_day tika --headless --date=1996-02-29 --time=23:59:50 --startup-mode=7 \
  --screenshot=100:start.png --screenshot=9000:midnight.png --key=12000:Esc --dump-screen=dump.bin 96
same marquee "${umzug[@]}" --screenshot=1000:start.png --screenshot=4000:marquee.png \
  --key=6000:Enter --screenshot=7000:notice.png --dump-screen=dump.bin
same notice_80x50 "${umzug[@]}" --startup-mode=259 --key=500:Enter --dump-screen=dump.bin
same ctrl_break "${umzug[@]}" --key=2000:Ctrl-Break --dump-screen=dump.bin
same time_limit "${umzug[@]}" --max-time=3000 --screenshot=2500:late.png
same bad_option tika --headless --bogus
same missing_folder tika --headless --screenshot=10:fehlt/bild.png
# --version is text: CR LF on Windows, otherwise the same. --help speaks of
# the console where the Linux build speaks of the terminal.
diff <("$linux/umzug/umzug" --version) <("$wine_sh" "$build/umzug/umzug.exe" --version) >/dev/null ||
  fail "umzug --version differs"
help=$("$wine_sh" "$build/umzug/umzug.exe" --help)
[[ $help == *"Ctrl-C and Ctrl-Break in the console"*"Started from Explorer or the Start menu"* &&
  $help != *"in the terminal"* ]] || fail "umzug --help does not speak of Windows: $help"
for name in calendar marquee; do
  [ -s "$work/windows/$name.out" ] || fail "$name: no echo"
done
grep -q 'ist Freeware' "$work/windows/calendar.out" || fail "calendar: no info box in the echo"
grep -q 'Jahr liegt nicht zwischen 1901 und 2099' "$work/windows/range_message.out" ||
  fail "range_message: no message in the echo"
grep -q 'Beachten Sie bitte die neue Anschrift' "$work/windows/marquee.out" ||
  fail "marquee: no notice in the echo"

# ---- 3. Windows' own ways to go wrong ----------------------------------------
# A non-ASCII name from the command line is the same name on disk.
name="Bildschirm-äöüß-日历.png"
run windows unicode "${tika[@]}" --screenshot=8000:"$name" --key=9000:Esc 1995
[ "$(cat "$work/windows/unicode.code")" = 0 ] || fail "unicode: exit $(cat "$work/windows/unicode.code")"
cmp -s "$work/windows/unicode/$name" "$work/windows/calendar/calendar.png" ||
  fail "unicode: no $name, or not the calendar: $(ls "$work/windows/unicode")"
echo "ok: a non-ASCII file name"

# A dump path of over 300 characters.
long=""
for i in 1 2 3 4 5 6; do long+="$(printf 'verzeichnis%02d-%038d' "$i" 0)/"; done
mkdir -p "$work/windows/long/$long"
run windows long umzug --headless --key=200:Enter --dump-screen="${long}dump.bin"
[ "$(cat "$work/windows/long.code")" = 0 ] || fail "long path: $(cat "$work/windows/long.err")"
[ "$(head -c 17 "$work/windows/long/${long}dump.bin")" = "TEXTSCREEN 80 25 " ] ||
  fail "long path: no dump"
echo "ok: a path of ${#long} characters"

# A closed and a full standard output: one line and exit code 74, as on Linux.
for how in closed full; do
  for system in linux windows; do
    code=0
    if [ "$system" = linux ]; then exe=("$linux/umzug/umzug"); else exe=("$wine" "$build/umzug/umzug.exe"); fi
    if [ $how = closed ]; then
      "${exe[@]}" --headless --key=200:Enter >&- 2>"$work/stdout-$how-$system.err" || code=$?
    else
      "${exe[@]}" --headless --key=200:Enter >/dev/full 2>"$work/stdout-$how-$system.err" || code=$?
    fi
    [ $code = 74 ] || fail "stdout $how ($system): exit $code, $(cat "$work/stdout-$how-$system.err")"
  done
  diff <(tr -d '\r' <"$work/stdout-$how-linux.err") <(tr -d '\r' <"$work/stdout-$how-windows.err") ||
    fail "stdout $how: the messages differ"
  echo "ok: standard output $how: $(tr -d '\r' <"$work/stdout-$how-windows.err")"
done

# SDL2.dll missing, and a file of that name that is no 64-bit DLL.
mkdir -p "$work/no-sdl" "$work/bad-sdl"
cp "$build/tika/tika.exe" "$work/no-sdl/"
cp "$build/tika/tika.exe" "$work/bad-sdl/"
echo "not a library" >"$work/bad-sdl/SDL2.dll"
for case in no-sdl bad-sdl; do
  code=0
  "$wine_sh" "$work/$case/tika.exe" 1995 >"$work/$case.out" 2>"$work/$case.err" || code=$?
  [ $code = 2 ] || fail "$case: exit $code"
  [ "$(wc -l <"$work/$case.err")" = 1 ] || fail "$case: $(cat "$work/$case.err")"
  grep -q 'SDL2.dll.*; use --headless to run without one$' "$work/$case.err" ||
    fail "$case: $(cat "$work/$case.err")"
  echo "ok: $(cat "$work/$case.err")"
done

# ---- 4. The installer ---------------------------------------------------------
setup=$(ls "$build"/packages/tika-umzug-*-windows-x64-setup.exe)
"$wine" "$setup" /S </dev/null >"$work/setup.log" 2>&1 || fail "setup.exe /S: exit $?"
user_dir=$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData | grep -v /Public/ | head -n 1)
installed=$user_dir/Local/Programs/tika-umzug
menu="$user_dir/Roaming/Microsoft/Windows/Start Menu/Programs/tika und umzug"
for f in tika.exe umzug.exe SDL2.dll README.txt COPYING SDL2-LICENSE.txt THIRD-PARTY.txt uninstall.exe; do
  [ -f "$installed/$f" ] || fail "setup.exe /S did not install $f"
done
for program in tika umzug; do
  [ -f "$menu/$program.lnk" ] || fail "no Start menu entry for $program"
  target=$(tr -d '\0' <"$menu/$program.lnk")
  [[ $target == *"tika-umzug\\$program.exe"* && $target == *--hold* ]] ||
    fail "the Start menu entry of $program does not start it with --hold"
done
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tika-umzug'
"$wine" reg query "$uninstall_key" 2>/dev/null | tr -d '\r' | grep -q 'UninstallString.*uninstall.exe' ||
  fail "no entry in Windows' list of programs"
# The installed program runs as the built one.
mkdir -p "$work/installed"
(cd "$work/installed" && "$wine_sh" --raw "$installed/tika.exe" "${tika[@]:1}" --screenshot=8000:calendar.png \
  --key=10000:Enter 1995 >../installed.out 2>../installed.err) || fail "installed tika.exe: exit $?"
cmp -s "$work/installed/calendar.png" "$work/linux/calendar/calendar.png" ||
  fail "the installed tika.exe shows another calendar"
cmp -s "$work/installed.out" "$work/linux/calendar.out" || fail "the installed tika.exe echoes otherwise"
echo "ok: setup.exe /S installed $(ls "$installed" | wc -l) files and 3 entries; the installed tika.exe runs"
# The uninstaller copies itself away and returns at once: wait for it.
"$wine" "$installed/uninstall.exe" /S </dev/null >"$work/uninstall.log" 2>&1 || fail "uninstall.exe /S: exit $?"
for _ in $(seq 100); do
  [ -e "$installed" ] || [ -e "$menu" ] || break
  sleep 0.1
done
[ ! -e "$installed" ] || fail "left behind: $(ls -A "$installed")"
[ ! -e "$menu" ] || fail "left behind in the Start menu: $(ls -A "$menu")"
! "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || fail "the list of programs keeps the entry"
! "$wine" reg query 'HKCU\Software\tika-umzug' >/dev/null 2>&1 || fail "the settings key stays"
echo "ok: the uninstaller removed every file and entry"

# ---- 5. The window on Xvfb, and the console -----------------------------------
# (The window's tests skip themselves where Xvfb is not installed.)
cmake --build "$linux" -j"$jobs" --target test_wine_runs >/dev/null
stage=$(ls -d "$build"/packages/tika-umzug-*-windows-x64/)
TU_WINDOWS_PROGRAMS=$stage TU_WINE=$wine TU_WINESERVER=$wineserver \
  "$linux/tests/test_wine_runs" >"$work/wine_runs.log" 2>&1 ||
  { tail -30 "$work/wine_runs.log"; fail "the window or the console under Wine"; }
grep -E '^\[  (PASSED|SKIPPED) +\]' "$work/wine_runs.log"

echo "OK: the Windows build under Wine ($(($(date +%s) - start)) s)"
