"""Harness of the end-to-end tests.

The tests run the real Orvix.exe and OrvixPlain.exe under Wine on the private
Xvfb that tools/with-xvfb.sh starts, and act as a user would: the pointer is
moved and clicked with xdotool, the screen is read with ImageMagick's import.
Two helper programs run in the same Wine prefix: a key recorder, the
application the keypad types into, and a window probe that reports what
Windows itself knows (window styles, the foreground window, the registry).

Every wait polls with a timeout. Every process the harness starts is ended by
its own process id when the test is over.
"""

import contextlib
import ctypes
import functools
import ctypes.util
import os
import queue
import re
import shlex
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import unittest
from pathlib import Path

SOURCE_DIR = Path(__file__).resolve().parents[2]
BUILD_DIR = Path(os.environ.get("ORVIX_BUILD_DIR", SOURCE_DIR / "build")).resolve()
BIN_DIR = BUILD_DIR / "bin"
BITMAP_DIR = SOURCE_DIR / "res" / "bitmaps"

EXECUTABLES = {"full": "Orvix.exe", "plain": "OrvixPlain.exe"}
TITLES = {"full": "Orvane", "plain": "Orvix"}
BUILDS = ("full", "plain")

# The keypad as the user sees it.
KEYPAD_WIDTH, KEYPAD_HEIGHT = 350, 245
DEFAULT_POSITION = (100, 100)
KEY_SIZE = 30
KEY_COUNT = 28
BAND_HEIGHT = 25
BOTTOM_BAND_TOP = 220


def key_origin(index):
    """Top-left corner of a key in the keypad's client area; keys run down each column."""
    column, row = divmod(index, 4)
    return 25 + 45 * column, 40 + 45 * row


def key_at(x, y):
    """The index of the key at a pixel of the keypad (at 1x), or None between the keys."""
    for index in range(KEY_COUNT):
        left, top = key_origin(index)
        if left <= x < left + KEY_SIZE and top <= y < top + KEY_SIZE:
            return index
    return None


# Key indices by what the key does.
KEY = {
    "escape": 0, "backspace": 1, "delete": 2, "enter": 3,
    "7": 4, "4": 5, "1": 6, "0": 7,
    "8": 8, "5": 9, "2": 10, "space": 11,
    "9": 12, "6": 13, "3": 14, "decimal": 15,
    "multiply": 16, "subtract": 17, "tab": 18, "left": 19,
    "divide": 20, "add": 21, "up": 22, "down": 23,
    "minimize": 24, "close": 25, "about": 26, "right": 27,
}

def row_of(name):
    """The keys of the row of a key, by index: the scan highlights a row, then a key."""
    row = KEY[name] % 4
    return frozenset(column * 4 + row for column in range(7))


# What assistive programs call each key (its window's text), in index order.
KEY_NAMES = ["Escape", "Backspace", "Delete", "Enter", "7", "4", "1", "0", "8", "5", "2",
             "Space", "9", "6", "3", "Decimal", "Multiply", "Subtract", "Tab", "Left",
             "Divide", "Add", "Up", "Down", "Minimize", "Close", "About", "Right"]

# Virtual-key codes the ordinary keys type: main-row digits, numeric-keypad operators.
VK = {
    "escape": 0x1B, "backspace": 0x08, "delete": 0x2E, "enter": 0x0D,
    "0": 0x30, "1": 0x31, "2": 0x32, "3": 0x33, "4": 0x34,
    "5": 0x35, "6": 0x36, "7": 0x37, "8": 0x38, "9": 0x39,
    "space": 0x20, "decimal": 0x6E, "multiply": 0x6A, "subtract": 0x6D,
    "tab": 0x09, "divide": 0x6F, "add": 0x6B,
    "left": 0x25, "up": 0x26, "right": 0x27, "down": 0x28,
}

# What a standard keyboard sends for the ordinary keys: (scan code, extended).
SCAN = {
    "escape": (0x01, 0), "backspace": (0x0E, 0), "delete": (0x53, 1), "enter": (0x1C, 0),
    "1": (0x02, 0), "2": (0x03, 0), "3": (0x04, 0), "4": (0x05, 0), "5": (0x06, 0),
    "6": (0x07, 0), "7": (0x08, 0), "8": (0x09, 0), "9": (0x0A, 0), "0": (0x0B, 0),
    "space": (0x39, 0), "decimal": (0x53, 0), "multiply": (0x37, 0), "subtract": (0x4A, 0),
    "tab": (0x0F, 0), "divide": (0x35, 1), "add": (0x4E, 0),
    "left": (0x4B, 1), "up": (0x48, 1), "right": (0x4D, 1), "down": (0x50, 1),
}


def scan_of(lparam):
    """The scan code and extended bit of a key message's lParam."""
    return (lparam >> 16) & 0xFF, (lparam >> 24) & 1


# Named colours of the palette, as (red, green, blue) on a 24-bit screen.
BASE_COLOR = (77, 73, 49)
IDLE_INK = (121, 115, 49)
BAND_EDGE_INK = (245, 226, 118)
SPARK_COLOR = (249, 236, 164)
# The key recorder paints its client area in this colour, found nowhere on the keypad.
BACKDROP = (255, 0, 255)

WM_DESTROY = 0x0002
WM_CLOSE = 0x0010
WM_COMMAND = 0x0111
MAINCMD_ABOUT = 104
KEYMSG_PRESS = 0x8000 + 0x19  # posted to a key window: pressed as a click would
WM_SYSCOMMAND = 0x0112
SC_MINIMIZE = 0xF020
SC_CLOSE = 0xF060
SC_RESTORE = 0xF120
IDOK = 1

WS_CHILD = 0x40000000
WS_POPUP = 0x80000000
WS_CLIPCHILDREN = 0x02000000
WS_SYSMENU = 0x00080000
WS_MINIMIZEBOX = 0x00020000
WS_EX_TOPMOST = 0x00000008
WS_EX_APPWINDOW = 0x00040000
WS_EX_NOACTIVATE = 0x08000000

# The clock of the keypad: a tick every 30 ms, the target refresh every 16th tick.
TICK_SECONDS = 0.030
TARGET_REFRESH_SECONDS = 16 * TICK_SECONDS

# How long a wait for a window, a file or a state may take on a loaded machine.
# Wine waits up to 2 s at each hide of a window with a caption for a window
# manager to mark it; in a lane tools/wm-state.py marks it at once.
TIMEOUT = 15.0
# Where the pointer rests when it must be away from every window.
POINTER_AWAY = (1270, 1010)


def output_folder(name):
    """Where an entry keeps what a failure needs read afterwards: its programs'
    error output, the recorders' key logs and screenshots. BUILD_DIR/test-output/
    ENTRY/NAME, emptied as the entry starts and left in place when it ends."""
    entry = os.environ.get("ORVIX_TEST_ENTRY") or "by-hand"
    if not re.fullmatch(r"[A-Za-z0-9_.-]+", entry) or entry.strip(".") == "":
        raise ValueError(f"ORVIX_TEST_ENTRY {entry!r} is no folder name")
    folder = BUILD_DIR / "test-output" / entry / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


def wait_until(condition, what, timeout=TIMEOUT, interval=0.05):
    """Polls condition until it returns a true value, which is returned. what names the
    awaited state in the failure; a callable is asked at that moment."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            what = what() if callable(what) else what
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def let_clock_run(seconds, why):
    """Lets the keypad's own clock run for a while.

    Only for what the program does on a schedule and shows nowhere, such as
    the refresh of its target window every 480 ms; never for a window or a
    file, which are polled with wait_until.
    """
    assert why
    time.sleep(seconds)


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


def wine_environment(language=None):
    missing = [name for name in ("DISPLAY", "ORVIX_WINEPREFIX") if not os.environ.get(name)]
    if missing:
        raise RuntimeError(
            "the end-to-end tests need " + " and ".join(missing)
            + ": run them through tools/with-xvfb.sh (make test does)")
    env = dict(os.environ)
    # No menu builder: Wine would copy each shortcut and file type into the
    # Linux desktop's menus, in the user's home.
    env.update(WINEPREFIX=os.environ["ORVIX_WINEPREFIX"], WINEDEBUG="-all,err+all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    # Wine takes the display language from the locale; the tests expect English
    # but where they name one. Wine 8 reads LC_ALL where the Linux locale is not
    # installed; LANG alone then gives English.
    language = language or "C.UTF-8"
    env.update(LANG=language, LC_ALL=language)
    return env


class WineProcess:
    """A Windows program under Wine. The pid is that of the Windows process itself,
    or, limited, that of the launcher that runs it with a limited token and takes
    it along when it is ended (tests/e2e/limited_launcher.cpp)."""

    def __init__(self, program, *args, log_dir, limited=False, language=None):
        """language: a Linux locale name, from which Wine takes the display language."""
        self.name = Path(program).name
        self.log = open(Path(log_dir) / f"{self.name}.{time.monotonic_ns()}.stderr", "wb")
        launcher = [str(BIN_DIR / "e2e_limited_launcher.exe")] if limited else []
        program = windows_path(program) if limited else str(program)
        self.popen = subprocess.Popen(["wine", *launcher, program, *map(str, args)],
                                      env=wine_environment(language), stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=self.log)

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def state(self):
        """How the program stands, for a message: running, or ended with its code
        and the last of what it printed."""
        code = self.popen.poll()
        if code is None:
            return f"{self.name} is running"
        return f"{self.name} ended with {code}{said(self.log.name)}"

    def ended_before(self, what):
        """Fails, told why, if the program has ended: a wait for what it would do is over."""
        if not self.running():
            raise AssertionError(f"{self.state()}, before {what}")
        return None

    def wait_for_exit(self, timeout=TIMEOUT):
        try:
            return self.popen.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.name} (pid {self.pid}) did not end within {timeout:.0f} s")

    def end(self):
        if self.running():
            os.kill(self.popen.pid, signal.SIGKILL)
        self.popen.wait()
        self.log.close()


def said(path, lines=8):
    """The last lines a program wrote to its log, for a message; nothing if it wrote none."""
    try:
        tail = Path(path).read_text(errors="replace").splitlines()[-lines:]
    except OSError:
        return ""
    return ", saying:\n" + "\n".join(tail) if tail else ", saying nothing"


def parse_fields(text):
    """Splits 'a=1 b="x y"' into a dict of strings."""
    return dict(token.partition("=")[::2] for token in shlex.split(text, posix=True))


HEX_FIELDS = ("style", "exstyle")
TEXT_FIELDS = ("class", "title")


class Probe:
    """The window probe: asks Windows, inside the Wine prefix, about windows and the registry."""

    def __init__(self, log_dir):
        # What Wine says of a probe that ends is kept, and told in the failure.
        self.log_path = Path(log_dir) / f"e2e_window_probe.exe.{time.monotonic_ns()}.stderr"
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                ["wine", str(BIN_DIR / "e2e_window_probe.exe")], env=wine_environment(),
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log,
                text=True, encoding="utf-8", errors="replace")
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        first = self._next_line(60)
        if first != "ready":
            raise RuntimeError(f"window probe did not start: {first!r}")

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\r\n"))
        self.lines.put(None)

    def _next_line(self, timeout):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("window probe did not answer") from None
        if line is None:
            try:
                code = self.process.wait(5)
            except subprocess.TimeoutExpired:
                code = "nothing, still running"
            raise AssertionError(f"window probe ended with {code}{said(self.log_path)}")
        return line

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = self._next_line(20)
        if not answer.startswith("ok"):
            raise AssertionError(f"probe: {command!r} failed: {answer}")
        return answer[2:].strip()

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
                self.process.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait()

    def find(self, class_name):
        return int(self.ask(f"find {class_name}"), 16)

    def info(self, hwnd):
        """What Windows knows of a window; exists is 0 for a window that is gone."""
        fields = parse_fields(self.ask(f"info {hwnd:x}"))
        return {name: value if name in TEXT_FIELDS else int(value, 16 if name in HEX_FIELDS else 10)
                for name, value in fields.items()}

    def text(self, hwnd):
        """The current text of a window of any process (WM_GETTEXT)."""
        answer = self.ask(f"text {hwnd:x}")
        return "" if answer == "-" else bytes.fromhex(answer).decode("utf-8")

    def children(self, hwnd):
        return [int(h, 16) for h in self.ask(f"children {hwnd:x}").split()]

    def owned(self, hwnd):
        return [int(h, 16) for h in self.ask(f"owned {hwnd:x}").split()]

    def z_order(self):
        """The visible top-level windows, topmost first."""
        return [int(h, 16) for h in self.ask("zorder").split()]

    def foreground(self):
        return {k: int(v, 16) for k, v in parse_fields(self.ask("foreground")).items()}

    def post(self, hwnd, message, wparam=0, lparam=0):
        self.ask(f"post {hwnd:x} {message:x} {wparam:x} {lparam:x}")

    def send(self, hwnd, message, wparam=0, lparam=0):
        """Sends a message and waits until it has been handled; returns its result."""
        return int(self.ask(f"send {hwnd:x} {message:x} {wparam:x} {lparam:x}"), 16)

    def move(self, hwnd, left, top):
        """Moves a top-level window of any program, as a drag of its caption would."""
        self.ask(f"move {hwnd:x} {left} {top}")

    def work_area(self, hwnd):
        """(left, top, right, bottom) of the work area of the monitor the window is on."""
        fields = parse_fields(self.ask(f"workarea {hwnd:x}"))
        return tuple(int(fields[k]) for k in ("left", "top", "right", "bottom"))

    def keyboard_settings(self):
        """The system's keyboard delay (0 to 3) and speed (0 to 31)."""
        fields = parse_fields(self.ask("keyboard"))
        return int(fields["delay"]), int(fields["speed"])

    def saved_position_value(self):
        """The keypad's registry value as (type, bytes), or None when it is missing."""
        fields = parse_fields(self.ask("reg-get"))
        if fields.get("value") != "1":
            return None
        data = fields["data"]
        return int(fields["type"]), b"" if data == "-" else bytes.fromhex(data)

    def hold_hotkey(self, modifiers, key):
        """Registers a hotkey for the probe, held until released."""
        self.ask(f"hold-hotkey {modifiers:x} {key:x}")

    def release_hotkey(self):
        self.ask("release-hotkey")

    def stored_dword(self, name):
        """A REG_DWORD beside the saved position (a stored choice), or None when missing."""
        fields = parse_fields(self.ask(f"reg-dword {name}"))
        return int(fields["data"]) if fields.get("value") == "1" else None

    def delete_saved_position(self):
        self.ask("reg-delete")

    def put_saved_position(self, value):
        """Makes the keypad's key, with the value (type, bytes), or none for None."""
        if value is None:
            self.ask("reg-put")
        else:
            kind, data = value
            self.ask(f"reg-put {kind} {data.hex() or '-'}")

    def saved_position_key_exists(self):
        return parse_fields(self.ask("reg-get")).get("key") == "1"

    def lane_registry(self):
        """What a suite may leave in its lane's registry: whether the keypad's key
        is there, LogPixels, the keypad's Run value and the installed Orvix products."""
        return parse_fields(self.ask("lane-state"))


# ---- the X side: pointer, keyboard focus and screen ----

_display_connection = None


def hold_display():
    """Keeps one connection to the X server open for as long as the tests run.

    An X server resets itself when its last client leaves, and with it the
    pointer jumps back to the middle of the screen. Between two xdotool calls
    no Wine window may be open, so the tests themselves stay connected."""
    global _display_connection
    if _display_connection is None:
        xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        _display_connection = xlib.XOpenDisplay(None)
        if not _display_connection:
            raise RuntimeError(f"cannot open the X display {os.environ.get('DISPLAY')!r}")


def xdotool(*args):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                            timeout=30)
    if result.returncode != 0:
        raise AssertionError(f"xdotool {' '.join(map(str, args))} failed: {result.stderr.strip()}")
    return result.stdout.strip()


def pointer_position():
    fields = dict(item.split(":") for item in xdotool("getmouselocation").split()[:2])
    return int(fields["x"]), int(fields["y"])


def move_pointer(x, y):
    # No --sync: it never returns when the pointer is already there.
    xdotool("mousemove", x, y)
    wait_until(lambda: pointer_position() == (x, y), f"the pointer at ({x}, {y})")


def click(x, y, button=1, repeat=1):
    move_pointer(x, y)
    xdotool("click", "--repeat", repeat, "--delay", 60, button)


def press_button(x, y, button=1):
    move_pointer(x, y)
    xdotool("mousedown", button)


def release_button(x, y, button=1):
    move_pointer(x, y)
    xdotool("mouseup", button)


def drag(start, end, steps=10, before_release=None):
    """Presses the left button at start, moves in steps to end and releases it there.

    Like a user who lets go only when the window has followed, waits for
    before_release first: Wine's move loop ends on the button-up without
    looking at the motion that came with it."""
    press_button(*start)
    for step in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * step // steps
        y = start[1] + (end[1] - start[1]) * step // steps
        move_pointer(x, y)
    if before_release:
        wait_until(before_release, "the dragged window to follow the pointer")
    xdotool("mouseup", 1)


def x_window(title):
    """The X window that Wine made for the top-level window with this title."""
    found = wait_until(lambda: xdotool_search(title), f"an X window named {title!r}")
    return found[0]


def xdotool_search(title):
    result = subprocess.run(["xdotool", "search", "--name", f"^{re.escape(title)}$"],
                            capture_output=True, text=True, timeout=30)
    return [int(w) for w in result.stdout.split()]


def give_x_focus(title):
    """Focuses a window the way a window manager would; no window manager runs here."""
    xdotool("windowfocus", "--sync", x_window(title))


def press_keyboard_key(name):
    xdotool("key", name)


class Image:
    """A screenshot: rows of (red, green, blue) pixels."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def count(self, color, where=None):
        return sum(1 for x, y in (where or self.points()) if self.pixel(x, y) == color)

    def points(self):
        return ((x, y) for y in range(self.height) for x in range(self.width))


def save_png(left, top, right, bottom, out):
    """An area of the screen as a PNG that depends on nothing but its pixels."""
    subprocess.run(["import", "-silent", "-window", "root", "-crop",
                    f"{right - left}x{bottom - top}+{left}+{top}", "+repage", "-strip",
                    "-define", "png:exclude-chunks=date,time", str(out)],
                   check=True)


def screenshot(left, top, width, height):
    raw = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                          f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8", "rgb:-"],
                         capture_output=True, timeout=30, check=True).stdout
    if len(raw) != 3 * width * height:
        raise AssertionError(f"screenshot of {width}x{height} gave {len(raw)} bytes")
    return Image(width, height, raw)


# ---- the program's own artwork, read from the bitmaps the build embeds ----

def read_bmp(name):
    """Reads an uncompressed 1-, 8- or 24-bit BMP of res/bitmaps into an Image (top row first)."""
    blob = (BITMAP_DIR / name).read_bytes()
    offset, = struct.unpack_from("<I", blob, 10)
    header_size, width, height, _, bits, compression, _, _, _, colours = struct.unpack_from(
        "<IiiHHIIiiI", blob, 14)
    if compression != 0 or bits not in (1, 8, 24):
        raise ValueError(f"{name}: unsupported BMP ({bits} bits, compression {compression})")
    table = []
    if bits <= 8:
        count = colours or (1 << bits)
        base = 14 + header_size
        table = [(blob[base + 4 * i + 2], blob[base + 4 * i + 1], blob[base + 4 * i])
                 for i in range(count)]
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for y in range(abs(height)):
        row_start = offset + stride * (abs(height) - 1 - y if height > 0 else y)
        row = blob[row_start:row_start + stride]
        for x in range(width):
            if bits == 24:
                rows.append((row[3 * x + 2], row[3 * x + 1], row[3 * x]))
            elif bits == 8:
                rows.append(table[row[x]])
            else:
                rows.append(table[(row[x // 8] >> (7 - x % 8)) & 1])
    data = bytes(channel for pixel in rows for channel in pixel)
    return Image(width, abs(height), data)


# ---- the programs ----

def activate_window(probe, hwnd):
    """Makes a top-level window the one the user works in: a click into its client
    area, and the X focus that a window manager would give it."""
    info = probe.info(hwnd)
    click(info["client_x"] + info["client_w"] - 10, info["client_y"] + info["client_h"] - 10)
    # A program may still be setting its title (Notepad does), and Wine passes it on to X later.
    x_window_id = wait_until(lambda: xdotool_search(probe.info(hwnd)["title"]),
                             f"the X window of {info['title']!r}")[0]
    xdotool("windowfocus", "--sync", x_window_id)
    wait_until(lambda: probe.foreground()["foreground"] == hwnd, f"{info['title']!r} in the foreground")


class Recorder:
    """A top-level window that logs the keys it receives (tests/e2e/key_recorder.cpp)."""

    def __init__(self, probe, title, rect, log_dir, on_cleanup, limited=False):
        self.probe, self.title = probe, title
        self.log_path = Path(log_dir) / f"{title}.{time.monotonic_ns()}.keys"
        self.process = WineProcess(BIN_DIR / "e2e_key_recorder.exe", title,
                                   windows_path(self.log_path), *rect, log_dir=log_dir,
                                   limited=limited)
        on_cleanup(self.process.end)
        ready = wait_until(lambda: [e for e in self.events() if e[0] == "ready"]
                           or self.process.ended_before(f"its window {title!r}"),
                           lambda: f"the window {title!r} ({self.process.state()})")
        self.hwnd = int(ready[0][1], 16)
        x_window(title)

    def events(self):
        try:
            text = self.log_path.read_text()
        except FileNotFoundError:
            return []
        # A line is complete once its newline is there.
        return [tuple(line.split()) for line in text.splitlines(keepends=True)
                if line.endswith("\n")]

    def strokes(self):
        """The keyboard messages received, as ('down' or 'up', virtual-key code, lParam)."""
        return [(e[0], int(e[1], 16), int(e[2], 16))
                for e in self.events() if e[0] in ("down", "up")]

    def timed_strokes(self):
        """The keyboard messages with the time in ms at which each key went in."""
        return [(e[0], int(e[1], 16), int(e[2], 16), int(e[3]))
                for e in self.events() if e[0] in ("down", "up")]

    def system_strokes(self):
        """The keyboard messages as ('down' or 'up', virtual-key code, lParam, whether it
        came as WM_SYSKEYDOWN or WM_SYSKEYUP, whether it carries the keypad's mark)."""
        return [(e[0], int(e[1], 16), int(e[2], 16), e[4] == "1", e[5] == "1")
                for e in self.events() if e[0] in ("down", "up")]

    def characters(self):
        """The text the window received through WM_CHAR."""
        return "".join(chr(int(code, 16)) for kind, code, _ in
                       (e for e in self.events() if e[0] == "char"))

    def held_modifiers(self):
        """After each key release, the modifiers still down: 1 Shift, 2 Ctrl, 4 Alt."""
        return [int(mask, 16) for kind, mask, _ in
                (e for e in self.events() if e[0] == "held")]

    def keys_down(self):
        return [vk for kind, vk, _ in self.strokes() if kind == "down"]

    def wait_for_keys(self, count, what):
        return wait_until(lambda: len(self.keys_down()) >= count and self.keys_down(),
                          lambda: f"{count} key(s) in {self.title!r} after {what}; "
                                  f"it has {[hex(vk) for vk in self.keys_down()]}")

    def wait_for_releases(self, what):
        """Waits until every key pressed has come up: a key's release arrives just
        after its press, and a list of both read at once can end between them."""
        def released():
            kinds = [kind for kind, _, _ in self.strokes()]
            return kinds.count("up") >= kinds.count("down")
        wait_until(released, lambda: f"every key released in {self.title!r} after {what}; "
                                     f"it has {self.strokes()}")

    def activate(self):
        activate_window(self.probe, self.hwnd)


class Keypad:
    """A running Orvix.exe or OrvixPlain.exe."""

    def __init__(self, probe, build, log_dir, on_cleanup, executable=None, limited=False,
                 language=None):
        """executable: a test-only program of that build in place of the shipped one;
        limited: started as Windows starts a program not run as administrator;
        language: the locale it runs in (see wine_environment)."""
        self.probe, self.build = probe, build
        self.process = WineProcess(BIN_DIR / (executable or EXECUTABLES[build]), log_dir=log_dir,
                                   limited=limited, language=language)
        on_cleanup(self.process.end)
        self.hwnd = wait_until(lambda: self.probe.find("OrvaneClass") or self.ended_early(),
                               f"the {build} keypad window")
        # Start-up ends with the window shown (plain) or minimized (full).
        wait_until(lambda: self.started(self.info()), f"the {build} keypad to finish starting")

    def ended_early(self):
        self.process.ended_before("its window appeared")
        return 0

    def started(self, info):
        # The rounded region is set last, just before the full build minimizes itself.
        if not info["visible"] or not info["region"]:
            return False
        if self.build == "full":
            return info["iconic"]
        return not info["iconic"] and xdotool_search(TITLES[self.build])

    def info(self):
        info = self.probe.info(self.hwnd)
        if not info["exists"]:
            raise AssertionError(f"the {self.build} keypad window is gone")
        return info

    def position(self):
        info = self.info()
        return info["left"], info["top"]

    def restore(self):
        """What the taskbar button does for a minimized keypad."""
        self.probe.post(self.hwnd, WM_SYSCOMMAND, SC_RESTORE)

        def restored():
            # The minimized state is cleared before the window leaves the parking
            # place of minimized windows, (-32000, -32000); another process can
            # see the one without the other.
            info = self.info()
            return not info["iconic"] and (info["left"], info["top"]) != (-32000, -32000)

        wait_until(restored, "the keypad to be restored")
        wait_until(lambda: xdotool_search(TITLES[self.build]), "the keypad's X window")

    def client_point(self, x, y):
        info = self.info()
        return info["client_x"] + x, info["client_y"] + y

    def scale(self, info=None):
        """The keypad's screen scale: each of its pixels is a scale x scale block."""
        info = info or self.info()
        return max(1, info["client_w"] // KEYPAD_WIDTH)

    def art_point(self, x, y):
        """The screen point of the keypad's pixel (x, y): the middle of its block."""
        info = self.info()
        k = self.scale(info)
        return info["client_x"] + x * k + k // 2, info["client_y"] + y * k + k // 2

    def key_center(self, name):
        x, y = key_origin(KEY[name])
        return self.art_point(x + KEY_SIZE // 2, y + KEY_SIZE // 2)

    def body_point(self):
        """A point of the bare body: the gap between the first two columns and rows."""
        return self.art_point(62, 77)

    def key_window(self, name):
        """The child window of a key, found by where it stands."""
        x, y = key_origin(KEY[name])
        k = self.scale()
        origin = self.client_point(x * k, y * k)
        for child in self.probe.children(self.hwnd):
            info = self.probe.info(child)
            if (info["left"], info["top"]) == origin:
                return child
        raise AssertionError(f"no key window at {origin} for {name!r}")

    def click_key(self, name, **options):
        click(*self.key_center(name), **options)

    def move_to_key(self, name):
        move_pointer(*self.key_center(name))

    def drag_body(self, dx, dy):
        """Drags the keypad by its bare body and returns where it ends up."""
        left, top = self.position()
        start = self.body_point()
        drag(start, (start[0] + dx, start[1] + dy),
             before_release=lambda: self.position() == (left + dx, top + dy))
        return self.position()

    def screenshot(self):
        info = self.info()
        k = self.scale(info)
        return screenshot(info["client_x"], info["client_y"], KEYPAD_WIDTH * k, KEYPAD_HEIGHT * k)

    def about_box(self):
        """The keypad's About box once it is on the screen. The dialog is shown only
        after all its controls are made; before that the keypad owns it, half built."""
        return wait_until(lambda: [w for w in self.probe.owned(self.hwnd)
                                   if self.probe.info(w).get("visible")], "the About box")[0]

    def settings_box(self, title="Settings"):
        """The keypad's Settings box once it is on the screen (titled in its language)."""
        def shown():
            return [w for w in self.probe.owned(self.hwnd)
                    if self.probe.info(w).get("visible") and self.probe.info(w).get("title") == title]
        return wait_until(shown, "the Settings box")[0]

    def box_button(self, box, text=None, command=None):
        """A button of a box, by its text (the start of it: a rest's countdown follows
        it) or, where texts repeat, by its command, which is its control id."""
        for child in self.probe.children(box):
            info = self.probe.info(child)
            if info.get("class", "").lower() != "button":
                continue
            if command is not None and info["id"] == command:
                return child
            if text is not None and self.probe.text(child).startswith(text):
                return child
        raise AssertionError(f"no button {text or hex(command)!r} in the box")

    def shown_menu(self):
        """The window menu while it is on the screen, else 0."""
        menu = self.probe.find("#32768")
        # A menu can close between the two questions.
        return menu if menu and self.probe.info(menu).get("visible") else 0

    def open_window_menu(self, at=None):
        """Right-clicks the body (at a screen point of it) and waits for the menu."""
        click(*(at or self.body_point()), button=3)
        return wait_until(self.shown_menu, "the window menu")

    def close(self):
        """Closes the keypad as its window menu does; its process, to wait for."""
        self.probe.post(self.hwnd, WM_CLOSE)
        return self.process


# How new a highlight must be for a switch press to be sure of landing on it:
# half a second leaves a second and more of the shortest step a test uses.
FRESH = 0.5


class HighlightWatch:
    """The assistive client's watch (tests/e2e/accessibility_client.cpp): what it
    last saw hot-tracked, the keys by index, or with box the buttons of the box
    the keypad shows, by name."""

    def __init__(self, keypad, on_cleanup, box=False):
        self.process = subprocess.Popen(
            ["wine", str(BIN_DIR / "e2e_accessibility_client.exe"), "watchbox" if box else "watch",
             f"{keypad.hwnd:x}"],
            env=wine_environment(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, text=True, encoding="utf-8", errors="replace")
        on_cleanup(self.end)
        self.keypad = keypad
        self.prefix = "hot buttons=" if box else "hot keys="
        self.parse = (lambda seen: seen.split("|")) if box else (
            lambda seen: map(int, seen.split(",")))
        self.lines = queue.Queue()
        self.seen = None
        # When the client's report of it came, and whether it was a change it
        # saw, or only the state it found as it began.
        self.seen_at, self.seen_change = 0.0, False
        self.reports = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put((line.strip(), time.monotonic()))

    def _take(self):
        while True:
            try:
                line, arrived = self.lines.get_nowait()
            except queue.Empty:
                return
            if line.startswith(self.prefix):
                seen = line[len(self.prefix):]
                self.seen = frozenset() if seen == "-" else frozenset(self.parse(seen))
                self.reports += 1
                self.seen_at, self.seen_change = arrived, self.reports > 1

    def started(self):
        """Waits for the client's first report: what changes after it, it sees change."""
        wait_until(lambda: self._take() or self.reports,
                   lambda: f"the assistive client's first report ({self.keypad.process.state()})")
        return self

    def wait_for(self, expected, what, fresh=False):
        """Waits until the client sees exactly that highlighted. fresh: for a press
        of the switch that must land within the step, only a highlight seen to
        come in the last half second counts; one found as the client began, or
        seen long ago, may be about to move on. So a watch for such presses
        starts before the highlight it waits for first comes."""
        def highlighted():
            self._take()
            if self.seen != frozenset(expected):
                return False
            return not fresh or (self.seen_change and time.monotonic() - self.seen_at < FRESH)
        wait_until(highlighted, lambda: f"{what} highlighted{' afresh' if fresh else ''}; the "
                   f"client sees {self.seen}, since {time.monotonic() - self.seen_at:.1f} s"
                   f" (the client {'is running' if self.process.poll() is None else 'has ended'};"
                   f" {self.keypad.process.state()})",
                   timeout=2 * TIMEOUT, interval=0.01)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdout.close()


def lane_programs(exclude=()):
    """The programs of the tests still running in the lane's prefix, by their
    command lines: every Windows program but Wine's own, those of C:\\windows
    (Notepad aside) and the start.exe that starts some of them."""
    prefix = b"WINEPREFIX=" + os.environ["ORVIX_WINEPREFIX"].encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) in exclude:
            continue
        try:
            environ = Path(f"/proc/{entry}/environ").read_bytes().split(b"\0")
            command = Path(f"/proc/{entry}/cmdline").read_bytes().split(b"\0")[0].decode(
                errors="replace")
            state = Path(f"/proc/{entry}/stat").read_bytes().rpartition(b")")[2].split()[0]
        except OSError:
            continue  # gone meanwhile, or not ours to read
        if prefix not in environ or state == b"Z":
            continue
        name = command.lower()
        if not name.endswith(".exe") or name == "start.exe":
            continue
        if name.startswith("c:\\windows\\") and not name.endswith("\\notepad.exe"):
            continue
        found.append(command)
    return sorted(found)


def keyboard_layout():
    result = subprocess.run(["setxkbmap", "-query"], capture_output=True, text=True, timeout=30)
    return " ".join(line.split()[-1] for line in result.stdout.splitlines()
                    if line.startswith("layout:"))


def lane_state(probe):
    """What a suite must leave in its lane as it found it: in a lane that ctest
    lends entry after entry, the next entry would find it (tools/in-lane.sh)."""
    return {**probe.lane_registry(), "keyboard layout": keyboard_layout(),
            "programs": lane_programs(exclude={probe.process.pid})}


class KeypadTestCase(unittest.TestCase):
    """Gives each test a probe, a clean registry, the pointer out of the way and
    no keypad left over; ends every program the test started. Logs go to
    output_dir, which stays; scratch files to work_dir, which goes. A test that
    fails leaves a screenshot of the whole screen there, taken as it failed,
    while its windows are still open."""

    def __init__(self, methodName="runTest"):
        super().__init__(methodName)
        method = getattr(self, methodName, None)
        if callable(method):
            @functools.wraps(method)
            def keeping_the_screen(*args, **kwargs):
                try:
                    return method(*args, **kwargs)
                except unittest.SkipTest:
                    raise
                except BaseException:
                    self.keep_screen()
                    raise
            setattr(self, methodName, keeping_the_screen)

    @classmethod
    def setUpClass(cls):
        wine_environment()  # fails at once outside tools/with-xvfb.sh
        hold_display()
        cls.output_dir = output_folder(cls.__name__)
        cls.work_dir = tempfile.TemporaryDirectory(prefix="orvix-e2e-")
        subprocess.run([str(SOURCE_DIR / "tools" / "wine-prefix.sh"),
                        os.environ["ORVIX_WINEPREFIX"]], check=True)
        cls.probe = Probe(cls.output_dir)
        cls.lane_at_start = lane_state(cls.probe)

    @classmethod
    def tearDownClass(cls):
        # The suite's programs have all been ended; what it changed has been put back.
        try:
            left = lane_state(cls.probe)
        finally:
            cls.probe.close()
            cls.work_dir.cleanup()
        changed = {name: (cls.lane_at_start.get(name), value) for name, value in left.items()
                   if cls.lane_at_start.get(name) != value}
        if changed:
            raise AssertionError("the suite leaves its lane otherwise than it found it "
                                 "(before, after): " + repr(changed))

    def setUp(self):
        self._case_stack = None
        self.probe.delete_saved_position()
        # Looked up at the end: a test may have replaced the probe (restart_probe).
        self.addCleanup(lambda: self.probe.delete_saved_position())
        move_pointer(*POINTER_AWAY)

    def keep_screen(self, why="failed"):
        """Saves the whole screen to output_dir as TEST.WHY.N.png; never raises."""
        name = f"{self._testMethodName}.{why}"
        number = sum(1 for _ in self.output_dir.glob(f"{name}.*.png"))
        try:
            subprocess.run(["import", "-silent", "-window", "root",
                            str(self.output_dir / f"{name}.{number}.png")],
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        except (OSError, subprocess.SubprocessError):
            pass  # the failure itself says more than a missing picture

    @contextlib.contextmanager
    def case(self, **params):
        """One row of a table of cases: a subTest whose programs end with the row."""
        with self.subTest(**params), contextlib.ExitStack() as stack:
            self._case_stack = stack
            try:
                yield
            except unittest.SkipTest:
                raise
            except BaseException:
                self.keep_screen("-".join(f"{k}={v}" for k, v in params.items()) or "case")
                raise
            finally:
                self._case_stack = None
                move_pointer(*POINTER_AWAY)

    def _on_cleanup(self, action):
        if self._case_stack is not None:
            self._case_stack.callback(action)
        else:
            self.addCleanup(action)

    def restart_probe(self):
        """A new probe for the rest of the suite, when the old one may have been ended."""
        type(self).probe.close()
        type(self).probe = self.probe = Probe(self.output_dir)

    def start_keypad(self, build, limited=False, language=None, executable=None):
        wait_until(lambda: self.probe.find("OrvaneClass") == 0, "no keypad left running")
        return Keypad(self.probe, build, self.output_dir, self._on_cleanup, executable=executable,
                      limited=limited, language=language)

    def start_program(self, program, *args):
        """Any program of the Wine prefix, such as notepad.exe."""
        process = WineProcess(program, *args, log_dir=self.output_dir)
        self._on_cleanup(process.end)
        return process

    def start_notepad(self):
        """Wine's Notepad: its window and its edit control."""
        self.start_program("notepad.exe")
        editor = wait_until(lambda: self.probe.find("Notepad"), "the Notepad window")
        edit = wait_until(lambda: [w for w in self.probe.children(editor)
                                   if self.probe.info(w)["class"].lower() == "edit"],
                          "Notepad's edit control")[0]
        return editor, edit

    def wait_for_text(self, edit, expected):
        wait_until(lambda: self.probe.text(edit) == expected,
                   lambda: f"{expected!r} in Notepad (it holds {self.probe.text(edit)!r})")

    def start_recorder(self, title, rect=(500, 500, 300, 200), limited=False):
        return Recorder(self.probe, title, rect, self.output_dir, self._on_cleanup,
                        limited=limited)

    def start_session(self, build, recorder_rect=(500, 500, 300, 200)):
        """A recorder in the foreground, then the keypad: restored (full build) and the
        recorder active again, as a user would leave them."""
        recorder = self.start_recorder("Recorder A", recorder_rect)
        recorder.activate()
        keypad = self.start_keypad(build)
        if build == "full":
            keypad.restore()
        # The keypad takes nothing from the recorder; the user's own click on it makes sure.
        recorder.activate()
        return recorder, keypad

    def assertEndsCleanly(self, process):
        """The program ends with 0; else the failure tells how it ended and what it said."""
        self.assertEqual(process.wait_for_exit(), 0, process.state())

    def assertForeground(self, hwnd, message=""):
        foreground = self.probe.foreground()["foreground"]
        if foreground != hwnd:
            info = self.probe.info(foreground)
            self.fail(f"{message}: the foreground window is {info.get('title')!r} "
                      f"of class {info.get('class')!r}, not the expected {hwnd:#x}")
