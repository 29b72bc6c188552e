#!/usr/bin/python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The browser pages in headless chromium against the native headless run of
the same options: the canvas's pixels must equal a screenshot of the native
run, the page's text its echo, the page's exit code its exit code.

    test_pages.py WEB_DIR NATIVE_BUILD_DIR

The browser runs on the real clock, so a moment in the page is matched with
the native screenshots of a stretch of time: the page must show exactly one
of them. Pages are served on 127.0.0.1 by this script."""

import os
import subprocess
import sys
import tempfile
import time
import traceback

from PIL import Image

import browser

DATE_TIME = [("date", "1995-03-05"), ("time", "09:04")]


class Native:
    """Runs the native binaries headless with screenshots."""

    def __init__(self, build_dir):
        self.binaries = {"tika": os.path.join(build_dir, "tika", "tika"),
                         "umzug": os.path.join(build_dir, "umzug", "umzug")}
        self.folder = tempfile.mkdtemp(prefix="tu-native-")
        self.runs = 0

    def run(self, program, query, shots=(), keys=()):
        """Exit code, stdout, stderr and the screenshots ({ms: image}) of the
        run the page's `query` stands for."""
        self.runs += 1
        args = [self.binaries[program], "--headless"]
        program_args = []
        for name, value in query:
            if name == "arg":
                program_args.append(value)
            else:
                args.append("--%s=%s" % (name, value))
        files = {}
        for ms in shots:
            files[ms] = os.path.join(self.folder, "%d-%d.png" % (self.runs, ms))
            args.append("--screenshot=%d:%s" % (ms, files[ms]))
        args += ["--key=%d:%s" % key for key in keys]
        result = subprocess.run(args + ["--"] + program_args, capture_output=True, text=True,
                                timeout=120)
        images = {ms: Image.open(path).convert("RGB") for ms, path in files.items()}
        for path in files.values():
            os.remove(path)
        return result.returncode, result.stdout, result.stderr, images

    def close(self):
        os.rmdir(self.folder)


def pixels(image):
    return (image.size, image.tobytes())


def url(server, program, query):
    from urllib.parse import urlencode
    return server.url + program + ".html" + ("?" + urlencode(query) if query else "")


def wait_for_picture(tab, references, timeout):
    """Polls the canvas until it shows one of `references` exactly; returns
    the pixels it showed."""
    wanted = {pixels(image) for image in references}
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = tab.canvas()
        if pixels(last) in wanted:
            return pixels(last)
        time.sleep(0.01)
    raise AssertionError("the canvas (%dx%d) never showed one of the %d native pictures"
                         % (last.size[0], last.size[1], len(wanted)))


def wait_for_moment(tab, shots, timeout):
    """Polls the canvas until it shows the picture of one of `shots` ({ms:
    image}); returns the earliest such moment."""
    shown = wait_for_picture(tab, shots.values(), timeout)
    return min(ms for ms, image in shots.items() if pixels(image) == shown)


def exit_code(tab):
    return tab.wait_for("document.documentElement.dataset.exitCode", timeout=30)


def check_end(tab, native_code, native_stdout, native_last):
    """The page after the program: exit code, echo text, last picture."""
    assert exit_code(tab) == str(native_code), (exit_code(tab), native_code)
    echo = tab.evaluate("document.getElementById('echo').textContent")
    assert echo == native_stdout, (echo, native_stdout)
    last = tab.canvas()
    assert pixels(last) == pixels(native_last), "the last picture differs from the native one"


def stretch(start, end, step):
    return list(range(start, end, step))


# The moments of the native runs that a page is matched against. Every state
# of the calendar lasts a main-loop pass (300 ms), every marquee state a frame
# (14.3 ms): screenshots more often than that catch each one.
GREETING = stretch(20, 481, 7)        # the greeting stands 500 ms
CALENDAR = stretch(2600, 14000, 50)   # the main loop, after the fade-in
MARQUEE = stretch(1000, 9000, 7)      # the band scrolling
AFTER_END = 999999                     # a screenshot after the end: the last picture


def test_greeting(env):
    query = DATE_TIME + [("arg", "1996")]
    _, _, _, shots = env.native.run("tika", query, GREETING, [(600, "Enter")])
    env.tab.navigate(url(env.server, "tika", query))
    wait_for_picture(env.tab, shots.values(), timeout=5)


def test_calendar_then_key(env):
    query = DATE_TIME + [("arg", "1996")]
    code, out, _, shots = env.native.run("tika", query, CALENDAR + [AFTER_END],
                                         [(CALENDAR[-1] + 100, "Enter")])
    last = shots.pop(AFTER_END)
    env.tab.navigate(url(env.server, "tika", query))
    wait_for_picture(env.tab, shots.values(), timeout=12)
    # Alt+Enter is the host's: the calendar goes on.
    env.tab.key("Enter", "Enter", 13, "\r", modifiers=1)
    wait_for_picture(env.tab, shots.values(), timeout=5)
    assert env.tab.evaluate("document.documentElement.dataset.exitCode") is None
    env.tab.key("Enter", "Enter", 13, "\r")
    check_end(env.tab, code, out, last)


def test_figure_steps(env):
    # After the first matching picture, the canvas follows the walking figure:
    # three more pictures, each different from the one before and each a
    # later moment of the native run. A canvas that left a changed row stale
    # would show none of them.
    query = DATE_TIME + [("arg", "1996")]
    _, _, _, shots = env.native.run("tika", query, CALENDAR, [(CALENDAR[-1] + 100, "Enter")])
    env.tab.navigate(url(env.server, "tika", query))
    moment = wait_for_moment(env.tab, shots, timeout=12)
    for _ in range(3):
        before = pixels(shots[moment])
        later = {ms: image for ms, image in shots.items()
                 if ms > moment and pixels(image) != before}
        assert later, "the native run shows no later picture after %d ms" % moment
        moment = wait_for_moment(env.tab, later, timeout=3)


def test_date_without_time(env):
    # A date alone: the page shows that date, with the browser's time of day
    # at its start (shown to the minute), as the native run of that date and
    # time does. A page that took the browser's date instead fails.
    if time.localtime().tm_sec >= 40:
        time.sleep(61 - time.localtime().tm_sec)
    query = [("date", "1995-03-05"), ("arg", "1996")]
    start = time.strftime("%H:%M:%S")
    env.tab.navigate(url(env.server, "tika", query))
    _, _, _, shots = env.native.run("tika", query + [("time", start)], CALENDAR,
                                    [(CALENDAR[-1] + 100, "Enter")])
    wait_for_picture(env.tab, shots.values(), timeout=12)


def test_tap_is_enter(env):
    query = DATE_TIME + [("arg", "96")]
    code, out, _, shots = env.native.run("tika", query, CALENDAR[:40] + [AFTER_END],
                                         [(CALENDAR[39] + 100, "Enter")])
    last = shots.pop(AFTER_END)
    env.tab.navigate(url(env.server, "tika", query))
    wait_for_picture(env.tab, shots.values(), timeout=12)
    box = env.tab.evaluate("(() => { const r = document.getElementById('screen')"
                           ".getBoundingClientRect(); return [r.x + r.width / 2, "
                           "r.y + r.height / 2]; })()")
    env.tab.tap(*box)
    check_end(env.tab, code, out, last)


# Runs that end by themselves: (program, query).
SELF_ENDING = [
    ("tika", DATE_TIME + [("arg", "2100")]),
    ("tika", DATE_TIME + [("arg", "1900"), ("startup-mode", "1")]),
    ("tika", DATE_TIME + [("arg", "$ZZ"), ("startup-mode", "259")]),
    # 126 umlauts: 126 characters of the command line.
    ("tika", DATE_TIME + [("arg", "\u00e4" * 126)]),
]


def test_self_ending(env):
    for program, query in SELF_ENDING:
        code, out, _, shots = env.native.run(program, query, [AFTER_END])
        env.tab.navigate(url(env.server, program, query))
        check_end(env.tab, code, out, shots[AFTER_END])


# Keys that end the marquee: the DevTools key event and the native key name.
MARQUEE_KEYS = [
    (dict(key="x", code="KeyX", vk=88, text="x"), "x"),
    (dict(key="Pause", code="Pause", vk=19, modifiers=2), "Ctrl-Break"),
]


def test_marquee_then_key(env):
    for press, name in MARQUEE_KEYS:
        code, out, _, shots = env.native.run("umzug", DATE_TIME, MARQUEE + [AFTER_END],
                                             [(MARQUEE[-1] + 100, name)])
        last = shots.pop(AFTER_END)
        env.tab.navigate(url(env.server, "umzug", DATE_TIME))
        time.sleep(1.2)
        wait_for_picture(env.tab, shots.values(), timeout=6)
        # A bare modifier is no key press: the band goes on.
        env.tab.key("Shift", "ShiftLeft", 16, modifiers=8)
        time.sleep(0.1)
        wait_for_picture(env.tab, shots.values(), timeout=6)
        assert env.tab.evaluate("document.documentElement.dataset.exitCode") is None
        env.tab.key(**press)
        check_end(env.tab, code, out, last)


# Bad values: the page shows the command line's first line of the error.
BAD_QUERIES = [
    ("tika", [("date", "1995-13-01")]),
    ("tika", [("date", "1995-02-29")]),
    ("tika", [("time", "24:00")]),
    ("tika", [("time", "9.04")]),
    ("tika", [("date", "")]),
    ("tika", [("startup-mode", "4")]),
    ("tika", [("date", "1995-03-05"), ("date", "1995-03-06")]),
    ("umzug", [("arg", "x" * 127)]),
    ("umzug", [("arg", "\u00e4" * 127)]),
    ("tika", [("arg", "5\u20ac")]),
]


def check_no_start(tab, code, line):
    tab.wait_for("document.documentElement.dataset.exitCode", timeout=10)
    shown = tab.evaluate("[document.documentElement.dataset.exitCode, "
                         "document.getElementById('message').textContent, "
                         "document.getElementById('message').hidden, "
                         "document.getElementById('monitor').hidden, "
                         "performance.getEntriesByName('first-frame').length]")
    assert shown == [str(code), line, False, True, 0], (shown, code, line)


def test_bad_query(env):
    for program, query in BAD_QUERIES:
        code, _, err, _ = env.native.run(program, query)
        env.tab.navigate(url(env.server, program, query))
        check_no_start(env.tab, code, err.splitlines()[0])


def test_without_webassembly(env):
    # The page's own check, before any of the program's files load.
    env.tab.call("Page.addScriptToEvaluateOnNewDocument", source="delete globalThis.WebAssembly;")
    env.tab.navigate(url(env.server, "tika", DATE_TIME))
    shown = env.tab.evaluate("[document.getElementById('message').hidden, "
                             "document.getElementById('message').textContent, "
                             "document.getElementById('monitor').hidden, "
                             "document.documentElement.dataset.exitCode]")
    assert shown[0] is False and "WebAssembly" in shown[1] and shown[2:] == [True, None], shown


def test_host_option_parameter(env):
    env.tab.navigate(url(env.server, "tika", DATE_TIME + [("key", "0:Enter")]))
    # The native run of the same options without it: the exit code of a bad option.
    code, _, _, _ = env.native.run("tika", [("date", "0")])
    line = env.tab.wait_for("document.documentElement.dataset.exitCode && "
                            "document.getElementById('message').textContent")
    assert line == ("tika: the page does not take the option 'key' of the command line; "
                    "its address takes date, time, startup-mode and arg"), line
    check_no_start(env.tab, code, line)


def console_lines(tab, count):
    """The first `count` lines the page wrote to the browser's console."""
    lines = []
    while len(lines) < count:
        event = tab.browser.wait_event("Runtime.consoleAPICalled", tab.session, timeout=10)
        lines.append(" ".join(str(a.get("value")) for a in event["params"]["args"]))
    return lines


def test_other_parameters_are_ignored(env):
    # What other sites add to a link: the page runs as without them and says
    # in the console what it ignored.
    query = DATE_TIME + [("arg", "1996")]
    _, _, _, shots = env.native.run("tika", query, GREETING, [(600, "Enter")])
    env.tab.call("Runtime.enable")
    env.tab.navigate(url(env.server, "tika",
                         [("fbclid", "IwAR0x")] + query + [("utm_source", "news")]))
    wait_for_picture(env.tab, shots.values(), timeout=5)
    taken = "in the address; the page takes date, time, startup-mode and arg"
    assert console_lines(env.tab, 2) == ["tika: ignoring the parameter 'fbclid' " + taken,
                                         "tika: ignoring the parameter 'utm_source' " + taken]
    assert env.tab.evaluate("document.documentElement.dataset.exitCode") is None


def test_nul_in_a_value(env):
    # A %00 would cut the value where a C string ends; it is refused instead.
    cases = [("date", "1995-03-05\0garbage", "'1995-03-05\\x00garbage'"),
             ("arg", "19\x0096", "'19\\x0096'")]
    for name, value, shown in cases:
        env.tab.navigate(url(env.server, "tika", DATE_TIME[1:] + [(name, value)]))
        check_no_start(env.tab, 2, "tika: the value %s of the parameter '%s' holds a NUL "
                       "character (%%00), which no command line can carry" % (shown, name))


def test_opened_as_a_file(env):
    # No server: one line says how to serve the page, and the exit code is set.
    env.tab.navigate("file://" + os.path.abspath(os.path.join(env.web_dir, "tika.html")))
    check_no_start(env.tab, 2, "tika: a page opened as a file cannot load its program; serve "
                   "its folder on 127.0.0.1 (scripts/build-web.sh web --serve, or python3 -m "
                   "http.server --bind 127.0.0.1 in that folder) and open "
                   "http://127.0.0.1:8000/tika.html")
    assert env.tab.evaluate("document.getElementById('bar').hidden") is True


def test_fullscreen_button(env):
    # Drawn as an SVG (no font's glyph), beside the picture and never on it,
    # at viewports wider than, as wide as and narrower than 4:3.
    env.tab.navigate(url(env.server, "tika", DATE_TIME + [("arg", "1996")]))
    for width, height in [(800, 600), (1280, 600), (480, 800), (1024, 768)]:
        env.tab.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                     deviceScaleFactor=1, mobile=False)
        shown = env.tab.evaluate("""(() => {
            const box = (e) => { const r = e.getBoundingClientRect();
                                 return [r.left, r.top, r.right, r.bottom]; };
            const button = document.getElementById('fullscreen');
            const svg = button.querySelector('svg');
            return { canvas: box(document.getElementById('screen')), button: box(button),
                     svg: svg ? box(svg) : null, text: button.textContent.trim(),
                     paths: svg ? svg.querySelectorAll('path').length : 0,
                     viewport: [innerWidth, innerHeight] };
        })()""")
        canvas, button, svg = shown["canvas"], shown["button"], shown["svg"]
        where = "%dx%d: %s" % (width, height, shown)
        assert shown["text"] == "" and shown["paths"] > 0, where
        assert svg[2] - svg[0] == 16 and svg[3] - svg[1] == 16, where
        # Inside the viewport, apart from the picture.
        assert button[0] >= 0 and button[1] >= 0 and button[2] <= width and button[3] <= height, where
        apart = (button[0] >= canvas[2] or button[2] <= canvas[0] or
                 button[1] >= canvas[3] or button[3] <= canvas[1])
        assert apart, where
        # The picture stays 4:3 and as large as the rest of the viewport allows.
        w, h = canvas[2] - canvas[0], canvas[3] - canvas[1]
        assert abs(w * 3 - h * 4) <= 4, where
        assert abs(w - width) <= 1 or h >= height - 40, where


TESTS = [test_greeting, test_calendar_then_key, test_figure_steps, test_date_without_time,
         test_tap_is_enter, test_self_ending, test_marquee_then_key, test_bad_query,
         test_host_option_parameter, test_other_parameters_are_ignored, test_nul_in_a_value,
         test_opened_as_a_file, test_fullscreen_button, test_without_webassembly]


class Env:
    pass


def main():
    web_dir, build_dir = sys.argv[1], sys.argv[2]
    env = Env()
    env.web_dir = web_dir
    env.native = Native(build_dir)
    env.server = browser.PageServer(web_dir)
    passed = failed = 0
    try:
        env.browser = browser.Browser()
        try:
            for test in TESTS:
                env.tab = env.browser.new_tab()
                env.tab.call("Page.enable")
                try:
                    test(env)
                    passed += 1
                    print("ok    web.%s" % test.__name__, flush=True)
                except Exception:
                    failed += 1
                    print("FAIL  web.%s" % test.__name__, flush=True)
                    traceback.print_exc()
                finally:
                    env.tab.close()
        finally:
            env.browser.close()
    finally:
        env.server.close()
        env.native.close()
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
