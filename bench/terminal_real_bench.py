#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The terminal host in real terminals: xterm as a VT340 (sixel) and kitty
(its graphics protocol, on Mesa's software GL), on an Xvfb server of the
bench's own, the program reached through bench/terminal_relay.py, once as a
plain tap ("local") and once through a link of 25 ms each way capped at
1 MB/s each way (standing in for SSH). It measures umzug's frames per second
as they reach the terminal, how tika's closing fade ends through the link
against locally and against the program's own time (the headless run's),
and tika's CPU while its calendar idles in the terminals and in a window on
the same server. Prints Markdown tables; exit code 1 when a figure misses
its target.

    python3 bench/terminal_real_bench.py BUILD_DIR [--seconds=N] [--runs=N]
                                         [--longer-links=MS,MS...]

--longer-links measures the marquee through links with more delay too.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RELAY = os.path.join(HERE, "terminal_relay.py")
PYTHON = "/usr/bin/python3"
LINKS = {"local": (0, 0), "relay": (25, 1_000_000)}  # delay (ms) each way, bytes a second
TIKA_FRAME_MS = 16.683  # a frame of tika's calendar mode (12h), its fades' step
TIKA_DAY = ["--date=1995-03-05", "--time=10:00"]
IDLE_FROM = 8.0  # s after the start: the calendar shown, its fade-in over


def terminals():
    """The terminals to run in: the command that runs a program in each, and
    the environment it needs."""
    return {
        "xterm (sixel)": (["/usr/bin/xterm", "-ti", "vt340", "-fn", "fixed", "-geometry", "110x40",
                           "-e"], {}),
        "kitty": (["/usr/bin/kitty", "--config", "NONE", "-o", "remember_window_size=no",
                   "-o", "initial_window_width=110c", "-o", "initial_window_height=40c",
                   "-o", "window_padding_width=0", "-o", "background=#000000", "-e"],
                  {"LIBGL_ALWAYS_SOFTWARE": "1"}),
    }


def cpu_ns(pid):
    """The CPU time of process `pid` so far, with the threads it has: from
    the threads' scheduler counters (ns), and from the process's clock
    ticks (which keep the time of ended threads)."""
    tasks = {}
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                tasks[tid] = int(f.read().split()[0])
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (OSError, ValueError):
        return None
    ticks = int(fields[11]) + int(fields[12])
    return tasks, ticks * 1_000_000_000 // os.sysconf("SC_CLK_TCK")


def cpu_between(a, b):
    """CPU ns between two cpu_ns samples: by the threads' counters when the
    same threads ran throughout."""
    if a is None or b is None:
        return None
    if a[0].keys() == b[0].keys():
        return sum(b[0].values()) - sum(a[0].values())
    return b[1] - a[1]


def sleep_until(t):
    while True:
        left = t - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 0.05))


def wait_file(path, timeout):
    end = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > end:
            return False
        time.sleep(0.005)
    return True


class Xvfb:
    def __init__(self, screen="1600x1200x24"):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset"], pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait()


def environment(display, extra):
    env = dict(os.environ)
    for name in ("WAYLAND_DISPLAY", "TMUX", "TMUX_PANE", "COLORTERM"):
        env.pop(name, None)
    env["DISPLAY"] = display
    env.update(extra)
    return env


def run_in_terminal(work, display, terminal, link, program, sample=None, timeout=60):
    """Runs `program` (argv) in `terminal` through the relay with `link`
    (delay in ms each way, bytes a second).
    `sample` (from, to), seconds after the program's start: the CPU of the
    program and of the terminal between them. Gives the server's record,
    the client's log and the CPU shares (or None)."""
    command, extra = terminal
    delay, rate = link
    for name in ("port", "pid", "server.log", "client.log"):
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
    port, pid_file = os.path.join(work, "port"), os.path.join(work, "pid")
    server = subprocess.Popen(
        [PYTHON, RELAY, "serve", "--port-file=" + port, "--pid-file=" + pid_file,
         "--log=" + os.path.join(work, "server.log"), "--connections=1", "--"] + program,
        env=environment(display, {}), stdout=subprocess.DEVNULL)
    term = subprocess.Popen(
        command + [PYTHON, RELAY, "connect", "--port-file=" + port,
                   "--log=" + os.path.join(work, "client.log"), f"--delay-ms={delay}",
                   f"--rate={rate}"],
        env=environment(display, extra), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shares = None
    try:
        if sample and wait_file(pid_file, 20):
            started = time.monotonic()
            with open(pid_file) as f:
                pid = int(f.read())
            sleep_until(started + sample[0])
            a, ta = cpu_ns(pid), cpu_ns(term.pid)
            t0 = time.monotonic()
            sleep_until(started + sample[1])
            b, tb = cpu_ns(pid), cpu_ns(term.pid)
            t1 = time.monotonic()
            program_ns, terminal_ns = cpu_between(a, b), cpu_between(ta, tb)
            if program_ns is not None:
                shares = (program_ns / ((t1 - t0) * 1e9),
                          terminal_ns / ((t1 - t0) * 1e9) if terminal_ns is not None else None)
        term.wait(timeout=timeout)
        server.wait(timeout=10)
    except subprocess.TimeoutExpired:
        for p in (term, server):
            if p.poll() is None:
                p.kill()
                p.wait()
        return None, None, None
    try:
        with open(os.path.join(work, "server.log")) as f:
            record = json.loads(f.read().splitlines()[-1])
        with open(os.path.join(work, "client.log")) as f:
            client = json.load(f)
    except (OSError, ValueError, IndexError):
        return None, None, None
    return record, client, shares


def run_in_window(display, program, sample, timeout=60):
    """The program in a window on `display`: its CPU share between `sample`
    (from, to) seconds after the start, and its time from start to exit (ms)."""
    p = subprocess.Popen(program, env=environment(display, {}), stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    started = time.monotonic()
    sleep_until(started + sample[0])
    a, t0 = cpu_ns(p.pid), time.monotonic()
    sleep_until(started + sample[1])
    b, t1 = cpu_ns(p.pid), time.monotonic()
    try:
        p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
        return None, None
    lifetime = 1000 * (time.monotonic() - started)
    ns = cpu_between(a, b)
    return (None if ns is None else ns / ((t1 - t0) * 1e9)), lifetime


def headless_end_ms(binary, args, low, high):
    """The program's own end moment (ms on its clock) in a headless run: the
    first moment at which --max-time no longer finds it running."""
    while high - low > 1:
        mid = (low + high) // 2
        code = subprocess.run([binary, "--headless", f"--max-time={mid}"] + args,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        if code == 124:
            low = mid
        else:
            high = mid
    return high


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def text(value, form, missing="-"):
    return missing if value is None else form.format(value)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=10,
                        help="length of the marquee and idle measurements")
    parser.add_argument("--runs", type=int, default=3, help="runs of which the median is taken")
    parser.add_argument("--longer-links", default="",
                        help="delays (ms each way, comma-separated) at 1 MB/s at which the "
                             "marquee is measured as well, not held to its target")
    a = parser.parse_args()
    tika = os.path.join(a.build, "tika", "tika")
    umzug = os.path.join(a.build, "umzug", "umzug")
    if not shutil.which("Xvfb"):
        print("(Xvfb is not installed: no figures in real terminals.)")
        return 0
    found = {}
    for name, terminal in terminals().items():
        if os.access(terminal[0][0], os.X_OK):
            found[name] = terminal
        else:
            print(f"({terminal[0][0]} is not installed: no {name} figures.)")
    if not found:
        return 0

    # umzug: the marquee from 2 s on, a key ending it after `seconds` more.
    marquee_from, marquee_to = 2.0, 2.0 + a.seconds
    umzug_args = [umzug, "--terminal", f"--key={int(marquee_to * 1000)}:Space"]
    # tika: the calendar idles from IDLE_FROM for `seconds`, a key half a
    # second later starts the closing fade.
    key_ms = int((IDLE_FROM + a.seconds + 0.5) * 1000)
    tika_args = TIKA_DAY + [f"--key={key_ms}:Space", "1996"]
    own_end = headless_end_ms(tika, tika_args, key_ms, key_ms + 20000)
    idle = (IDLE_FROM, IDLE_FROM + a.seconds)
    marquee_links = dict(LINKS)
    for delay in filter(None, a.longer_links.split(",")):
        marquee_links[f"{float(delay):g} ms each way"] = (float(delay), 1_000_000)

    xvfb = Xvfb()
    work = tempfile.mkdtemp(prefix="terminal-real-bench-")
    marquee = {}  # (terminal, link) -> [(frames/s, median bytes, round trip ms, key to exit ms)]
    closing = {}  # (terminal, link) -> [(start to exit, clock start to exit, frames after key)]
    cpu = {}  # where -> [(program share, terminal share)]
    window_end = {}  # renderer -> [start to exit (ms)]
    try:
        for _ in range(a.runs):
            for name, terminal in found.items():
                for link in marquee_links:
                    record, client, _ = run_in_terminal(work, xvfb.display, terminal,
                                                        marquee_links[link], umzug_args)
                    if record:
                        start = record["start"]
                        frames = [b for t, b in client["frames"]
                                  if marquee_from <= t - start < marquee_to]
                        trips = [t - s for s, t in zip(record["asked"], record["told"])
                                 if marquee_from <= s - start < marquee_to]
                        marquee.setdefault((name, link), []).append(
                            (len(frames) / (marquee_to - marquee_from), median(frames),
                             1000 * median(trips) if trips else None,
                             1000 * (record["end"] - record["told"][0] - marquee_to)))
                for link in LINKS:
                    record, client, shares = run_in_terminal(
                        work, xvfb.display, terminal, LINKS[link],
                        [tika, "--terminal"] + tika_args, sample=idle)
                    if record:
                        start, clock = record["start"], record["told"][0]
                        after_key = [b for t, b in client["frames"] if t - clock >= key_ms / 1000]
                        trips = [t - s for s, t in zip(record["asked"], record["told"])
                                 if s - clock >= key_ms / 1000]
                        closing.setdefault((name, link), []).append(
                            (1000 * (record["end"] - start), 1000 * (record["end"] - clock),
                             len(after_key), median(after_key),
                             1000 * median(trips) if trips else None))
                        cpu.setdefault(f"{name}, {link}", []).append(shares)
            for renderer in ("cpu", "gpu"):
                share, lifetime = run_in_window(
                    xvfb.display, [tika, f"--renderer={renderer}", "--scale=1"] + tika_args, idle)
                cpu.setdefault(f"window, --renderer={renderer}", []).append((share, None))
                window_end.setdefault(renderer, []).append(lifetime)
    finally:
        xvfb.stop()
        shutil.rmtree(work, ignore_errors=True)

    status = 0
    runs = f"median of {a.runs}" if a.runs > 1 else "one run"
    print(f"### umzug's marquee in real terminals ({a.seconds:.0f} s from 2 s on, {runs})")
    print()
    print("| terminal | link | frames/s at the terminal | frame, median | program's round trip "
          "(frame to its answer), median | key to exit | target | met |")
    print("|---|---|---|---|---|---|---|---|")
    for (name, link), rows in marquee.items():
        rate = median([r[0] for r in rows])
        met = rate is not None and rate >= 60
        if link not in LINKS:
            print(f"| {name} | {link}, 1 MB/s | {text(rate, '{:.1f}')} "
                  f"| {text(median([r[1] for r in rows]), '{:.0f} bytes')} "
                  f"| {text(median([r[2] for r in rows]), '{:.1f} ms')} "
                  f"| {text(median([r[3] for r in rows]), '{:.0f} ms')} | (for comparison) | |")
            continue
        status |= not met
        print(f"| {name} | {link} | {text(rate, '{:.1f}')} | {text(median([r[1] for r in rows]), '{:.0f} bytes')} "
              f"| {text(median([r[2] for r in rows]), '{:.1f} ms')} | {text(median([r[3] for r in rows]), '{:.0f} ms')} "
              f"| at least 60 | {'yes' if met else 'no'} |")
    print()
    print(f"### tika's closing fade through the link (key at {key_ms / 1000:.1f} s, {runs})")
    print()
    print(f"The program's own end in a headless run: {own_end} ms on its clock; in a window "
          f"on the same server (CPU path), start to exit: "
          f"{text(median(window_end.get('cpu', [])), '{:.0f} ms')}. The terminal host's clock "
          "starts once the probe is answered; the target: through the link the program ends "
          "within the link's delay and two frames of where it ends locally, on its clock.")
    print()
    print("| terminal | link | start to exit | clock start to exit | against headless "
          "| against local | frames from the key to the exit | their size, median | their round trip, median "
          "| target | met |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for (name, link), rows in closing.items():
        whole, from_clock = median([r[0] for r in rows]), median([r[1] for r in rows])
        frames = median([r[2] for r in rows])
        local = median([r[1] for r in closing.get((name, "local"), [])])
        if link == "local":
            target, verdict = "the reference", "-"
        else:
            allowed = LINKS[link][0] + 2 * TIKA_FRAME_MS
            late = None if local is None else from_clock - local
            met = late is not None and abs(late) <= allowed
            status |= not met
            target, verdict = f"within {allowed:.0f} ms", "yes" if met else "no"
        late = None if local is None or link == "local" else from_clock - local
        print(f"| {name} | {link} | {whole:.0f} ms | {from_clock:.0f} ms "
              f"| {from_clock - own_end:+.0f} ms | {text(late, '{:+.0f} ms')} "
              f"| {frames:.0f} | {text(median([r[3] for r in rows]), '{:.0f} bytes')} "
              f"| {text(median([r[4] for r in rows]), '{:.1f} ms')} | {target} | {verdict} |")
    print()
    print(f"### tika's calendar idling ({a.seconds:.0f} s from {IDLE_FROM:.0f} s on, {runs}, "
          "same Xvfb server)")
    print()
    print("| where | tika's CPU (of one core) | the terminal's own CPU |")
    print("|---|---|---|")
    for where, rows in cpu.items():
        program = median([r[0] for r in rows if r])
        terminal = median([r[1] for r in rows if r])
        print(f"| {where} | {text(program, '{:.2%}')} | {text(terminal, '{:.2%}')} |")
    window = median([r[0] for r in cpu.get("window, --renderer=cpu", []) if r])
    print()
    print("| figure | measured | target | met |")
    print("|---|---|---|---|")
    for name in found:
        term = median([r[0] for r in cpu.get(f"{name}, local", []) if r])
        met = term is not None and window is not None and term <= window
        status |= not met
        print(f"| tika idle in {name} against the window (CPU path) | {text(term, '{:.2%}')} / "
              f"{text(window, '{:.2%}')} | no more than in the window | {'yes' if met else 'no'} |")
    return status


if __name__ == "__main__":
    sys.exit(main())
