#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""A relay standing in for SSH between a real terminal and the programs.

    terminal_relay.py serve --port-file=FILE [--log=FILE] [--pid-file=FILE]
                            [--connections=N] -- PROGRAM [ARG]...
    terminal_relay.py connect --port=N|--port-file=FILE [--log=FILE]
                              [--delay-ms=25] [--rate=1000000]

The server end listens on 127.0.0.1 only (a free port, written to the port
file) and runs PROGRAM on a pseudo-terminal of its own for each connection,
sized as the client says, TERM and COLORTERM taken from the client, with no
DISPLAY, WAYLAND_DISPLAY or TMUX; it writes the program's pid to the pid
file as it starts it. Its log (JSON, a line per connection) holds the pid,
its start and end on the monotonic clock, its exit code, and when its DA1
requests left it ("asked") and the answers reached it ("told").

The client end runs inside the terminal: it puts the terminal in raw mode
(restored as it was on exit), sends the window size, pixels included (as
SSH's pty-req does), at the start and on SIGWINCH, and copies the bytes both
ways through a link that delays each byte by --delay-ms each way and carries
at most --rate bytes a second in each direction (0: no cap); --delay-ms=0
--rate=0 make it a plain tap. Its log (JSON) holds the frames as they reach
the terminal, after the link: a frame is what came between two of the
program's DA1 requests (ESC [ c), the first of which is the probe's, logged
as [monotonic time, bytes]. It ends with the program's exit code.

Messages on the socket: a type byte, a 4-byte big-endian length, the
payload. Client to server: "h" hello (JSON: term, colorterm, size), "w" a
window size (rows, columns, x pixels, y pixels as 4 unsigned shorts), "d"
bytes typed. Server to client: "d" bytes written, "x" the exit code (a
signed int).
"""
import argparse
import collections
import fcntl
import json
import os
import re
import select
import signal
import socket
import struct
import sys
import termios
import time
import tty

DA1 = b"\x1b[c"
DA1_ANSWER = re.compile(rb"\x1b\[\?[0-9;]*c")


def message(kind, payload):
    return kind + struct.pack(">I", len(payload)) + payload


def take_messages(buffer):
    """The complete messages at the start of `buffer` (a bytearray), removed."""
    out = []
    while len(buffer) >= 5:
        n = struct.unpack(">I", buffer[1:5])[0]
        if len(buffer) < 5 + n:
            break
        out.append((bytes(buffer[0:1]), bytes(buffer[5:5 + n])))
        del buffer[:5 + n]
    return out


def answer_ends(text):
    """Where the DA1 answers in `text` end."""
    return [m.end() for m in DA1_ANSWER.finditer(text)]


def answer_tail(text):
    """What of `text` may begin an answer that the next read completes."""
    ends = answer_ends(text)
    start = text.rfind(b"\x1b", ends[-1] if ends else 0)
    return text[start:][-32:] if start >= 0 else b""


def send_all(fd, data):
    while data:
        try:
            n = os.write(fd, data)
        except BlockingIOError:
            select.select([], [fd], [])
            continue
        data = data[n:]


class Link:
    """One direction of the link: each chunk is sent once the ones before it
    have gone at `rate` bytes a second, and arrives `delay` seconds later."""

    def __init__(self, delay, rate):
        self.delay = delay
        self.rate = rate
        self.free_at = 0.0  # when the sender has sent all it was given
        self.queue = collections.deque()  # (arrival, bytes)

    def put(self, now, data):
        if self.rate <= 0:
            self.queue.append((now + self.delay, data))
            return
        # Chunks of at most 4 KB, so that a large write arrives in parts.
        for i in range(0, len(data), 4096):
            part = data[i:i + 4096]
            self.free_at = max(self.free_at, now) + len(part) / self.rate
            self.queue.append((self.free_at + self.delay, part))

    def due(self, now):
        out = bytearray()
        while self.queue and self.queue[0][0] <= now:
            out += self.queue.popleft()[1]
        return bytes(out)

    def next_due(self):
        return self.queue[0][0] if self.queue else None


def serve(args):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(4)
    port = listener.getsockname()[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(f"{port}\n")
        os.rename(args.port_file + ".tmp", args.port_file)
    else:
        print(port, flush=True)
    served = 0
    while args.connections <= 0 or served < args.connections:
        conn, _ = listener.accept()
        served += 1
        if os.fork() == 0:
            listener.close()
            record = session(conn, args.program, args.pid_file)
            if args.log:
                with open(args.log, "a") as f:
                    f.write(json.dumps(record) + "\n")
            os._exit(0)
        conn.close()
        reap(block=False)
    reap(block=True)


def reap(block):
    """Waits for the sessions that ended (for all of them, with `block`)."""
    while True:
        try:
            pid, _ = os.waitpid(-1, 0 if block else os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def program_environment(hello):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE", "TERM", "COLORTERM")}
    env["TERM"] = hello.get("term") or "dumb"
    if hello.get("colorterm"):
        env["COLORTERM"] = hello["colorterm"]
    return env


def session(conn, program, pid_file):
    """Runs `program` for one client; gives the record for the log."""
    # As SSH does for a session with a terminal: no waiting to fill packets.
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    incoming = bytearray()
    hello = None
    early = []  # what came with the hello, for the program once it runs
    while hello is None:
        data = conn.recv(65536)
        if not data:
            return {"error": "no hello"}
        incoming += data
        for kind, payload in take_messages(incoming):
            if kind == b"h" and hello is None:
                hello = json.loads(payload)
            else:
                early.append((kind, payload))
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", *hello["size"]))
    env = program_environment(hello)
    started = time.monotonic()
    pid = os.fork()
    if pid == 0:
        os.close(master)
        conn.close()
        os.login_tty(slave)
        os.execve(program[0], program, env)
    os.close(slave)
    record = {"pid": pid, "start": started, "program": program, "term": env["TERM"],
              "colorterm": env.get("COLORTERM"), "size": hello["size"]}
    if pid_file:
        with open(pid_file + ".tmp", "w") as f:
            f.write(f"{pid}\n")
        os.rename(pid_file + ".tmp", pid_file)
    # The program's DA1 requests and the answers it is given, as the program
    # sees them: the round trip of the link and the terminal together.
    asked, told = FrameCounter(), []
    typed_tail = b""

    def take(kind, payload):
        nonlocal typed_tail
        if kind == b"d":
            send_all(master, payload)
            text = typed_tail + payload
            told.extend([time.monotonic()] * len(answer_ends(text)))
            typed_tail = answer_tail(text)
        elif kind == b"w":
            fcntl.ioctl(master, termios.TIOCSWINSZ, payload)

    for kind, payload in early:
        take(kind, payload)
    conn_fd = conn.fileno()
    open_master = True
    while open_master:
        readable, _, _ = select.select([master, conn_fd], [], [])
        if master in readable:
            try:
                data = os.read(master, 65536)
            except OSError:  # EIO: the program closed its terminal
                data = b""
            if data:
                conn.sendall(message(b"d", data))
                asked.feed(time.monotonic(), data)
            else:
                open_master = False
        if conn_fd in readable:
            data = conn.recv(65536)
            if not data:  # the client is gone: the terminal hangs up
                os.kill(pid, signal.SIGHUP)
                break
            incoming += data
            for kind, payload in take_messages(incoming):
                take(kind, payload)
    _, status = os.waitpid(pid, 0)
    record["end"] = time.monotonic()
    record["asked"] = [asked.probe] + [t for t, _ in asked.frames]
    record["told"] = told
    record["exit"] = os.waitstatus_to_exitcode(status)
    os.close(master)
    try:
        conn.sendall(message(b"x", struct.pack(">i", record["exit"])))
        conn.shutdown(socket.SHUT_WR)
        while conn.recv(65536):
            pass
    except OSError:
        pass
    conn.close()
    return record


def window_size(fd):
    return struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))


class FrameCounter:
    """Splits the bytes reaching the terminal at the program's DA1 requests."""

    def __init__(self):
        self.frames = []  # [time, bytes]
        self.probe = None
        self.size = 0
        self.tail = b""

    def feed(self, now, data):
        text = self.tail + data
        start = 0
        while True:
            at = text.find(DA1, start)
            if at < 0:
                break
            self.size += at - start
            if self.probe is None:
                self.probe = now
            else:
                self.frames.append([now, self.size])
            self.size = 0
            start = at + len(DA1)
        # Up to two bytes kept back: the start of a DA1 split between reads.
        keep = min(2, len(text) - start)
        self.size += len(text) - start - keep
        self.tail = text[len(text) - keep:]


def connect(args):
    if args.port_file:
        while not os.path.exists(args.port_file):
            time.sleep(0.01)
        with open(args.port_file) as f:
            args.port = int(f.read())
    conn = socket.create_connection(("127.0.0.1", args.port))
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    tin, tout = sys.stdin.fileno(), sys.stdout.fileno()
    saved = termios.tcgetattr(tin)
    wake_r, wake_w = os.pipe()
    os.set_blocking(wake_w, False)
    resized = [False]

    def on_winch(_signum, _frame):
        resized[0] = True
        try:
            os.write(wake_w, b"w")
        except BlockingIOError:
            pass

    signal.signal(signal.SIGWINCH, on_winch)
    delay = args.delay_ms / 1000
    up, down = Link(delay, args.rate), Link(delay, args.rate)
    counter = FrameCounter()
    answers = []  # when the terminal's DA1 answers left it
    typed_tail = b""
    connected = time.monotonic()
    hello = {"term": os.environ.get("TERM", ""), "colorterm": os.environ.get("COLORTERM", ""),
             "size": list(window_size(tout))}
    code = 255
    exit_at = None
    try:
        tty.setraw(tin, termios.TCSANOW)
        conn.sendall(message(b"h", json.dumps(hello).encode()))
        incoming = bytearray()
        conn_fd = conn.fileno()
        server_done = False
        while not (server_done and not down.queue):
            now = time.monotonic()
            waits = [t for t in (up.next_due(), down.next_due()) if t is not None]
            timeout = max(0.0, min(waits) - now) if waits else None
            watched = [wake_r, tin] + ([] if server_done else [conn_fd])
            readable, _, _ = select.select(watched, [], [], timeout)
            now = time.monotonic()
            if wake_r in readable:
                os.read(wake_r, 64)
            if resized[0]:
                resized[0] = False
                # The size goes at once, as SSH sends its window-change.
                conn.sendall(message(b"w", struct.pack("HHHH", *window_size(tout))))
            if tin in readable:
                data = os.read(tin, 65536)
                if data:
                    up.put(now, data)
                    text = typed_tail + data
                    answers += [now] * len(answer_ends(text))
                    typed_tail = answer_tail(text)
            if conn_fd in readable:
                data = conn.recv(65536)
                if not data:
                    server_done = True
                incoming += data
                for kind, payload in take_messages(incoming):
                    if kind == b"d":
                        down.put(now, payload)
                    elif kind == b"x":
                        code = struct.unpack(">i", payload)[0]
                        exit_at = now
            typed = up.due(now)
            if typed and not server_done:
                conn.sendall(message(b"d", typed))
            shown = down.due(now)
            if shown:
                send_all(tout, shown)
                counter.feed(time.monotonic(), shown)
    finally:
        termios.tcsetattr(tin, termios.TCSADRAIN, saved)
        conn.close()
    ended = time.monotonic()
    if args.log:
        with open(args.log, "w") as f:
            json.dump({"connected": connected, "probe": counter.probe, "frames": counter.frames,
                       "answers": answers,
                       "exit_message": exit_at, "ended": ended, "exit": code,
                       "delay_ms": args.delay_ms, "rate": args.rate}, f)
    return code if code >= 0 else 128 - code


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="mode", required=True)
    s = sub.add_parser("serve")
    s.add_argument("--port", type=int, default=0)
    s.add_argument("--port-file")
    s.add_argument("--log")
    s.add_argument("--pid-file", help="the pid of each program started, when it starts")
    s.add_argument("--connections", type=int, default=0, help="end after this many (0: never)")
    s.add_argument("program", nargs="+")
    c = sub.add_parser("connect")
    c.add_argument("--port", type=int)
    c.add_argument("--port-file")
    c.add_argument("--log")
    c.add_argument("--delay-ms", type=float, default=25)
    c.add_argument("--rate", type=float, default=1_000_000, help="bytes a second (0: no cap)")
    args = parser.parse_args()
    if args.mode == "serve":
        return serve(args)
    if args.port is None and not args.port_file:
        parser.error("connect needs --port or --port-file")
    return connect(args)


if __name__ == "__main__":
    sys.exit(main())
