#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Figures of the browser pages, as Markdown for bench/RESULTS.md: payload per
program, navigation to the first program frame, and the CPU that all of
headless chromium's processes take beyond a blank page while the calendar
idles and while the marquee scrolls.

    web_bench.py WEB_DIR [--seconds=N] [--rounds=N]

Exit code 1 when a figure misses its target."""

import gzip
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
PAYLOAD_TARGET_KB = 120
FIRST_FRAME_TARGET_MS = 150
IDLE_TARGET = 2.0       # % of one core
MARQUEE_TARGET = 20.0
QUERY = "?date=1995-03-05&time=09:04&arg=1996"


def gzip9(path):
    return len(subprocess.run(["gzip", "-9", "-c", path], check=True,
                              capture_output=True).stdout)


def tree(root):
    """The pids of `root` and all its descendants."""
    children = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open("/proc/%s/stat" % name) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                children.setdefault(int(fields[1]), []).append(int(name))
            except OSError:
                pass
    pids, todo = [], [root]
    while todo:
        pid = todo.pop()
        pids.append(pid)
        todo += children.get(pid, [])
    return pids


def cpu_seconds(root):
    """User + system CPU of the process tree so far (live processes)."""
    total = 0
    for pid in tree(root):
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / TICKS


def cpu_share(b, seconds):
    """% of one core over `seconds` of wall time."""
    start_cpu, start = cpu_seconds(b.process.pid), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (cpu_seconds(b.process.pid) - start_cpu) / (time.monotonic() - start)


def main():
    web_dir = sys.argv[1]
    seconds, rounds = 20, 3
    for arg in sys.argv[2:]:
        if arg.startswith("--seconds="):
            seconds = float(arg.split("=", 1)[1])
        elif arg.startswith("--rounds="):
            rounds = int(arg.split("=", 1)[1])
    status = 0
    rows = []

    for program in ("tika", "umzug"):
        files = [os.path.join(web_dir, program + ext) for ext in (".html", ".js", ".wasm")]
        raw = sum(os.path.getsize(f) for f in files)
        packed = sum(gzip9(f) for f in files)
        met = packed < PAYLOAD_TARGET_KB * 1000
        status |= not met
        rows.append(("%s payload, html + js + wasm: raw / gzip -9" % program,
                     "%.1f KB / %.1f KB" % (raw / 1000, packed / 1000),
                     "< %d KB gzip" % PAYLOAD_TARGET_KB, met))

    server = browser.PageServer(web_dir)
    b = browser.Browser()
    try:
        tab = b.new_tab()
        tab.call("Page.enable")
        tab.call("Network.enable")
        tab.call("Network.setCacheDisabled", cacheDisabled=True)
        for program in ("tika", "umzug"):
            times = []
            for _ in range(5):
                tab.navigate("about:blank")
                tab.navigate(server.url + program + ".html" + QUERY)
                times.append(tab.wait_for(
                    "(performance.getEntriesByName('first-frame')[0] || {}).startTime"))
            median = statistics.median(times)
            met = median < FIRST_FRAME_TARGET_MS
            status |= not met
            rows.append(("%s, navigation to the first program frame, median of 5 "
                         "(cache off; fastest %.1f, slowest %.1f ms)"
                         % (program, min(times), max(times)),
                         "%.1f ms" % median, "< %d ms" % FIRST_FRAME_TARGET_MS, met))

        blank, idle, marquee = [], [], []
        for _ in range(rounds):
            tab.navigate("about:blank")
            time.sleep(2)
            blank.append(cpu_share(b, seconds))
            tab.navigate(server.url + "tika.html" + QUERY)
            time.sleep(4)  # greeting and fades: the main loop runs from here
            idle.append(cpu_share(b, seconds))
            tab.navigate(server.url + "umzug.html" + QUERY)
            time.sleep(2)
            marquee.append(cpu_share(b, seconds))
        base = statistics.median(blank)
        rows.append(("chromium, all processes, blank page: CPU per wall second "
                     "(%g s, median of %d)" % (seconds, rounds),
                     "%.2f %% of one core" % base, "", None))
        for page, values, target in (("tika page, calendar idling", idle, IDLE_TARGET),
                                     ("umzug page, marquee scrolling", marquee, MARQUEE_TARGET)):
            beyond = statistics.median(values) - base
            met = beyond < target
            status |= not met
            rows.append(("%s: CPU beyond the blank page (%g s, median of %d)"
                         % (page, seconds, rounds),
                         "%.2f %% of one core" % beyond, "< %g %%" % target, met))
    finally:
        b.close()
        server.close()

    version = " ".join(subprocess.run([browser.CHROMIUM, "--version"], capture_output=True,
                                      text=True).stdout.split()[:2])
    print("### Browser pages (Emscripten %s, headless %s, 127.0.0.1)" % (
        open("/usr/share/emscripten/emscripten-version.txt").read().strip().strip('"'),
        version))
    print()
    print("| figure | measured | target | met |")
    print("|---|---|---|---|")
    for figure, measured, target, met in rows:
        print("| %s | %s | %s | %s |" % (figure, measured, target,
                                         "" if met is None else ("yes" if met else "no")))
    return status


if __name__ == "__main__":
    sys.exit(main())
