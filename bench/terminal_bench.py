#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The terminal host's figures: the Release binaries on a pseudo-terminal
with a scripted terminal on the other side that answers the probe like
kitty, a sixel terminal or a plain one, and each frame's DA1, locally or as
through a link of 25 ms each way capped at 1 MB/s. Prints Markdown tables;
exit code 1 when a figure misses its target (TARGETS).

    python3 bench/terminal_bench.py BUILD_DIR [--seconds=N]
"""
import argparse
import os
import pty
import select
import signal
import statistics
import struct
import sys
import time
import fcntl
import termios

DA1 = b"\x1b[c"
ANSWERS = {
    "kitty": b"\x1b_Gi=31;OK\x1b\\\x1b[?2026;2$y\x1b[?62;22c",
    "sixel": b"\x1b[?1;0;1024S\x1b[?62;4;22c",
    "blocks": b"\x1b[?62;22c",
    "none": b"",
}

# The most each figure may be (the least, for frames per second): the probe
# to the first frame in ms (locally the round trip is ~0; a terminal that
# never answers is given up on after 500 ms, then the first frame is made),
# frame sizes in bytes, by drawing.
TARGETS = {
    "probe kitty": 10,
    "probe none": 520,
    "calendar": {"kitty": 20 * 1024, "sixel": 40 * 1024},
    "step": {"kitty": 512, "sixel": 2048},
    "marquee": {"kitty": 1536, "sixel": 3072},
    "frames/s": 60,
}


def cpu_seconds(pid):
    """The process's user and system time so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def run(binary, args, answers, seconds, link=False, columns=160, rows=50):
    """Runs the binary; a key after `seconds` ends it. Returns the time from the
    probe's DA1 to the first frame (ms), the frames (time, bytes), the CPU
    share from 4 s on, the exit code and the run's length (s)."""
    pid, fd = pty.fork()
    if pid == 0:
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "COLORTERM"):
            os.environ.pop(name, None)
        os.environ["COLORTERM"] = "truecolor"
        os.execv(binary, [binary, "--terminal"] + args)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, columns * 8, rows * 16))
    start = time.monotonic()
    out = bytearray()
    scanned = 0
    probe_at = None
    probe_ms = None
    probe_end = 0
    cpu_from = None
    frames = []  # (time, bytes) of each frame, ended by its DA1
    frame_start = 0
    pending = []  # (due, bytes) answers on their way back
    budget = 0.0  # bytes the link may carry now
    last = start
    key_sent = False
    status = None
    cpu = 0.0
    while True:
        now = time.monotonic()
        if link:
            budget = min(budget + (now - last) * 1_000_000, 65536)
        last = now
        want = int(budget) if link else 1 << 20
        readable, _, _ = select.select([fd], [], [], 0.001)
        if readable and want > 0:
            try:
                data = os.read(fd, max(1, min(want, 65536)))
            except OSError:
                data = b""
            if link:
                budget -= len(data)
            out += data
        while True:
            at = out.find(DA1, scanned)
            if at < 0:
                break
            scanned = at + 3
            t = time.monotonic()
            if probe_at is None:
                probe_at = t
                reply = ANSWERS[answers]
                frame_start = probe_end = scanned
            else:
                frames.append((t - start, at - frame_start))
                frame_start = scanned
                reply = b"\x1b[?62;22c"
            if reply:
                pending.append((t + (0.05 if link else 0), reply))
        scanned = max(scanned, len(out) - 2)
        for item in [p for p in pending if p[0] <= now]:
            os.write(fd, item[1])
            pending.remove(item)
        if probe_at is not None and probe_ms is None and len(out) > probe_end:
            probe_ms = (time.monotonic() - probe_at) * 1000
        if cpu_from is None and now - start > 4:
            cpu_from = cpu_seconds(pid)
        if not key_sent and now - start > seconds:
            if cpu_from is not None:
                cpu = (cpu_seconds(pid) - cpu_from) / (now - start - 4)
            os.write(fd, b" ")
            key_sent = True
        if key_sent:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
        if now - start > seconds + 20:
            os.kill(pid, signal.SIGKILL)
    os.close(fd)
    return probe_ms, frames, cpu, os.waitstatus_to_exitcode(status), time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=10)
    a = parser.parse_args()
    tika = os.path.join(a.build, "tika", "tika")
    umzug = os.path.join(a.build, "umzug", "umzug")
    tika_args = ["--date=1995-03-05", "--time=10:00", "1996"]

    missed = []
    print("| terminal | probe to first frame (ms) |")
    print("|---|---|")
    for answers in ("kitty", "none"):
        p, _, _, _, _ = run(umzug, [], answers, 1.5)
        print(f"| {answers} | {p:.1f} |")
        if p is None or p > TARGETS["probe " + answers]:
            missed.append(f"probe to the first frame, {answers}")
    print()
    print("| drawing | tika whole calendar (KB) | tika idle step, median (bytes) | tika idle CPU (%) "
          "| umzug frame, median (bytes) | umzug frames/s | umzug frames/s over the link |")
    print("|---|---|---|---|---|---|---|")
    for answers in ("kitty", "sixel", "blocks"):
        _, tf, cpu, _, _ = run(tika, tika_args, answers, a.seconds)
        calendar = max((b for t, b in tf if 1.4 < t < a.seconds), default=0)
        idle = [b for t, b in tf if 4 < t < a.seconds]  # before the key
        _, uf, _, _, _ = run(umzug, [], answers, a.seconds)
        marquee = [b for t, b in uf if 2 < t < a.seconds]
        rate = len(marquee) / (a.seconds - 2)
        _, lf, _, code, wall = run(umzug, [], answers, a.seconds, link=True)
        link_rate = len([1 for t, _ in lf if 2 < t < a.seconds]) / (a.seconds - 2)
        idle_cpu = 100 * cpu
        print(f"| {answers} | {calendar / 1024:.1f} | {statistics.median(idle) if idle else 0:.0f} "
              f"| {idle_cpu:.1f} | {statistics.median(marquee) if marquee else 0:.0f} | {rate:.0f} "
              f"| {link_rate:.0f} (exit {code} after {wall:.1f} s) |")
        sizes = (("calendar", calendar),
                 ("step", statistics.median(idle) if idle else None),
                 ("marquee", statistics.median(marquee) if marquee else None))
        for figure, value in sizes:
            limit = TARGETS[figure].get(answers)
            if limit is not None and (value is None or value > limit):
                missed.append(f"{figure} frame, {answers}")
        if min(rate, link_rate) < TARGETS["frames/s"] or code != 0:
            missed.append(f"umzug frames per second, {answers}")
    if missed:
        print()
        print("Missed: " + "; ".join(missed) + ".")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
