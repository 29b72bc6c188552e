#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the bench preset (Release, in build-bench) and runs every benchmark,
# printing Markdown for bench/RESULTS.md: the machine, headless run times, the
# window's painter, pacing on the real clock, the real binaries in a window
# under Xvfb (CPU, memory, first frame), the terminal host on a pseudo-terminal
# and in xterm and kitty under Xvfb (locally and through a relay of 25 ms each
# way capped at 1 MB/s), the browser pages in headless chromium (payload, first
# frame, CPU) and a longer fuzzing run when clang is there.
#
#   bench/run.sh [--quick] [--fuzz-seconds=N] [--no-fuzz] [--no-web] [--present-cost]
#
# --quick shortens the window, terminal and browser measurements (5 s instead of
# 20, 14 and 10, and one window and terminal run instead of the median of 3) and
# the fuzzing (20 s a fuzzer instead of 300). Exit code 1 when a figure misses
# its target.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
window_seconds=20
window_runs=3
terminal_seconds=14
real_terminal_seconds=10
web_seconds=20
web=yes
fuzz_seconds=300
fuzz=yes
present_cost=no
for arg in "$@"; do
  case "$arg" in
    --quick) window_seconds=5; window_runs=1; terminal_seconds=5; real_terminal_seconds=5
      web_seconds=5; fuzz_seconds=20 ;;
    --fuzz-seconds=*) fuzz_seconds=${arg#--fuzz-seconds=} ;;
    --no-fuzz) fuzz=no ;;
    --no-web) web=no ;;
    --present-cost) present_cost=yes ;;
    *) echo "usage: bench/run.sh [--quick] [--fuzz-seconds=N] [--no-fuzz] [--no-web] [--present-cost]" >&2; exit 2 ;;
  esac
done
jobs=$(nproc)
log="$build/bench-logs"

# Google Benchmark, Xvfb, xterm and kitty (only those missing); fuzz/run.sh
# sees to clang.
"$root/scripts/setup.sh" --for=bench

cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" --target bench_headless bench_pacing bench_window \
  bench_headless_rss bench_present_cost bench_painter tu_present_probe tika umzug >/dev/null
mkdir -p "$log"

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
memory=$(awk '/^MemTotal:/ { printf "%.0f", $2 / 1048576 }' /proc/meminfo)
system=$(. /etc/os-release && echo "$PRETTY_NAME")
echo "## The record"
echo
echo "Measured on $(date -u +%Y-%m-%d): $cpu, $jobs logical CPUs, $memory GiB of memory, $system."
echo "Build: Release, $(c++ --version | head -n 1)."
echo
status=0

# Headless, in-process: Google Benchmark with a Markdown summary at the end.
if "$build/bench/bench_headless" --benchmark_color=false >"$log/headless.txt" 2>&1; then :; else status=1; fi
sed -n '/^### /,$p' "$log/headless.txt"
# The 10-minute figure against its target.
ten=$(sed -n 's/^| tika | 600 s | [0-9]* | \([0-9.]*\) ms .*/\1/p' "$log/headless.txt")
if [ -n "$ten" ] && awk "BEGIN { exit !($ten >= 5) }"; then status=1; fi

# The window's CPU painter on frames of the real programs.
if "$build/bench/bench_painter" --benchmark_color=false >"$log/painter.txt" 2>&1; then :; else status=1; fi
sed -n '/^### /,$p' "$log/painter.txt"
echo

# Pacing on the real clock.
if "$build/bench/bench_pacing" >"$log/pacing.txt" 2>&1; then :; else status=1; fi
cat "$log/pacing.txt"

# The real binaries in a window.
if command -v Xvfb >/dev/null 2>&1; then
  if "$build/bench/bench_window" --seconds="$window_seconds" --runs="$window_runs" >"$log/window.txt" 2>&1; then :; else status=1; fi
  cat "$log/window.txt"
  if [ "$present_cost" = yes ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/bench_present_cost" || true
  fi
else
  echo "(Xvfb is not installed: no window figures.)"
fi

# The terminal host: on a pseudo-terminal with a scripted terminal, then in
# xterm and kitty on an Xvfb server of the bench's own (a terminal that is
# missing gets a line saying so).
echo
echo "### The terminal host on a pseudo-terminal (scripted terminal, $terminal_seconds s runs)"
echo
if /usr/bin/python3 "$root/bench/terminal_bench.py" "$build" --seconds="$terminal_seconds" \
     >"$log/terminal.txt" 2>&1; then :; else status=1; fi
cat "$log/terminal.txt"
echo
if command -v Xvfb >/dev/null 2>&1; then
  if /usr/bin/python3 "$root/bench/terminal_real_bench.py" "$build" --seconds="$real_terminal_seconds" \
       --runs="$window_runs" >"$log/terminal-real.txt" 2>&1; then :; else status=1; fi
  cat "$log/terminal-real.txt"
else
  echo "(Xvfb is not installed: no figures in real terminals.)"
fi

# The browser pages (scripts/build-web.sh installs emscripten and chromium when missing).
if [ "$web" = yes ]; then
  if TU_WEB_EXTRA_PACKAGES="chromium python3-websocket python3-pil" \
       "$root/scripts/build-web.sh" "$build/web-pages" >"$log/web-build.txt" 2>&1; then
    if /usr/bin/python3 "$root/bench/web_bench.py" "$build/web-pages" --seconds="$web_seconds" \
         >"$log/web.txt" 2>&1; then :; else status=1; fi
    echo
    cat "$log/web.txt"
  else
    status=1
    echo
    echo "(The browser build failed: see $log/web-build.txt.)"
  fi
fi

# Fuzzing, longer than the short run in the tests.
if [ "$fuzz" = yes ] && command -v clang++-14 >/dev/null 2>&1; then
  fbuild="$root/build-fuzz"
  if cmake --preset fuzz >/dev/null 2>&1 && cmake --build --preset fuzz -j"$jobs" >/dev/null 2>&1; then
    echo
    echo "### Fuzzing (libFuzzer with ASan and UBSan, $fuzz_seconds s per target, $((jobs / 2 > 0 ? jobs / 2 : 1)) jobs)"
    echo
    echo "| target | runs | coverage (edges) | corpus | findings |"
    echo "|---|---|---|---|---|"
    for target in convert_number options; do
      work="$fbuild/fuzz/long_corpus_$target"
      art="$fbuild/fuzz/long_artifacts_$target/"
      mkdir -p "$work" "$art"
      dict=""
      [ -f "$root/fuzz/$target.dict" ] && dict="-dict=$root/fuzz/$target.dict"
      "$fbuild/fuzz/fuzz_$target" -fork=$((jobs / 2 > 0 ? jobs / 2 : 1)) -ignore_crashes=1 \
        -max_total_time="$fuzz_seconds" -artifact_prefix="$art" $dict "$work" \
        "$root/fuzz/corpus/$target" >"$log/fuzz_$target.txt" 2>&1 || true
      last=$(grep -E '^#[0-9]+: cov:' "$log/fuzz_$target.txt" | tail -n 1)
      runs=$(echo "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p')
      cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
      corp=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
      found=$(find "$art" -type f | wc -l)
      [ "$found" -gt 0 ] && status=1
      echo "| fuzz_$target | ${runs:-?} | ${cov:-?} | ${corp:-?} | $found (in $art) |"
    done
  else
    echo
    echo "(The fuzz build failed: cmake --workflow --preset fuzz shows why.)"
  fi
fi
exit $status
