"""Runs the real game under a virtual X server and talks to it as a player would.

Keys go in through the X server (xdotool), pixels come back from the screen
(XGetImage through libX11 by ctypes; ImageMagick's import where the pixel
format is unusual) and are read back into the game's 512 by 384 frame at
whatever whole-number scale the game shows it, the window's close button is
pressed with a
WM_DELETE_WINDOW message (libX11 again), and the exit status and
standard error are what the player's terminal would see.  Every wait is
bounded, and stop() ends every process that start() began.

    with Game() as game:
        game.wait_for_picture()
        game.key("space")
        shot = game.frame()
        game.close_window()
        assert game.wait_for_exit(10) == 0

Game(screen_size=(w, h)) gives the virtual screen another size,
Game(monitors=[(x, y, w, h), ...]) divides it into monitors, and
Game(window_manager=True) runs openbox on it, as a desktop has.

The game binary comes from ZORV_BINARY, the repository (for data/) from
ZORV_SOURCE_DIR.  Python 3 standard library only.
"""

import array
import ctypes
import ctypes.util
import functools
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
from collections import Counter

TITLE = "Zorv Tivorak"
SCREEN_W, SCREEN_H = 1024, 768
FRAME_W, FRAME_H = 512, 384
# The game's picture is its 512 by 384 frame enlarged a whole number of times
# (its scale), every frame pixel a square block of screen pixels.  On the
# 1024 by 768 screen the game starts full screen at twice the size, so the
# picture fills the root.
FRAME_SCALE = 2
FRAME_ORIGIN = ((SCREEN_W - FRAME_SCALE * FRAME_W) // 2, (SCREEN_H - FRAME_SCALE * FRAME_H) // 2)

# Colours of the library's default palette, as they arrive on a 24-bit screen.
BLACK = (0, 0, 0)
LIGHT_YELLOW = (255, 255, 85)  # index 14: the pause overlay

# The pause overlay: this text in the built-in 8 by 8 font, centred on the
# picture's x 256 with its top at y 192.
PAUSED_TEXT = "   P A U S E D   "
PAUSED_BOX = (FRAME_W // 2 - 4 * len(PAUSED_TEXT), FRAME_H // 2,
              FRAME_W // 2 + 4 * len(PAUSED_TEXT), FRAME_H // 2 + 8)

COMMAND_TIMEOUT = 20  # seconds for any helper program (xdotool, import)
# Seconds to wait for the game to show something.  Generous: the sanitizer
# build on a busy machine can be slow, and a wait ends as soon as it is met.
WAIT = 20


def wait_until(predicate, timeout, what="a condition", interval=0.05):
    """Polls predicate until it returns something true; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError("gave up after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


# --- Pictures -----------------------------------------------------------------

class Picture:
    """An RGB picture: pixel rows top to bottom, three bytes a pixel."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)
        if len(self.rgb) != width * height * 3:
            raise ValueError("picture data does not match its size")

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        rows = [self.rgb[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3]
                for r in range(h)]
        return Picture(w, h, b"".join(rows))

    def colors(self):
        """How many pixels of each colour."""
        rgb = self.rgb
        return Counter(zip(rgb[0::3], rgb[1::3], rgb[2::3]))

    def count(self, color):
        return self.colors()[tuple(color)]

    def bbox(self, color):
        """(x0, y0, x1, y1), exclusive at the far end, of the pixels of one
        colour; None when there are none."""
        color = bytes(color)
        xs, ys = [], []
        row_bytes = self.width * 3
        for y in range(self.height):
            row = self.rgb[y * row_bytes:(y + 1) * row_bytes]
            start = 0
            while True:
                i = row.find(color, start)
                if i < 0:
                    break
                if i % 3 == 0:
                    xs.append(i // 3)
                    ys.append(y)
                start = i + 1
        if not xs:
            return None
        return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


class Place(tuple):
    """(x, y) of the picture's top-left corner on the root, with its scale."""

    def __new__(cls, x, y, scale=1):
        place = super().__new__(cls, (x, y))
        place.scale = scale
        return place

    def __repr__(self):
        return "(%d, %d) at %dx" % (self[0], self[1], self.scale)

    # Two places differ in scale too; a plain (x, y) is compared as a place.
    def __eq__(self, other):
        if isinstance(other, Place) and other.scale != self.scale:
            return False
        return tuple(self) == tuple(other)

    def __ne__(self, other):
        return not self == other

    def __hash__(self):
        return hash((tuple(self), self.scale))


def picture_places(windows, screen_size, monitors=()):
    """Where the game's picture can be, from the viewable windows on the
    screen [(window, x, y, width, height)], bottom first: [(window, Place)].
    A window of k times the frame's size shows the picture filling it; a window
    that covers a monitor (the screen where it has no monitors) and is not
    such a window (full screen on a monitor of another shape) shows it
    centred at the largest k that fits."""
    full = [tuple(m) for m in monitors] or [(0, 0) + tuple(screen_size)]
    found = []
    for w, wx, wy, ww, wh in windows:
        # Not (yet) where it can be read: a window the window manager has
        # not finished placing may reach past the screen's edge.
        if wx < 0 or wy < 0 or wx + ww > screen_size[0] or wy + wh > screen_size[1]:
            continue
        k = ww // FRAME_W
        if k >= 1 and (ww, wh) == (k * FRAME_W, k * FRAME_H):
            found.append((w, Place(wx, wy, k)))
        elif (wx, wy, ww, wh) in full:
            k = min(ww // FRAME_W, wh // FRAME_H)
            if k >= 1:
                found.append((w, Place(wx + (ww - k * FRAME_W) // 2, wy + (wh - k * FRAME_H) // 2,
                                       k)))
    return found


def shrink(picture, scale):
    """The frame behind a picture enlarged scale times: one pixel of each
    scale by scale block (its top-left one)."""
    if scale == 1:
        return picture
    w, h = picture.width // scale, picture.height // scale
    row_bytes = picture.width * 3
    rgb = bytearray(w * h * 3)
    for y in range(h):
        row = picture.rgb[y * scale * row_bytes:(y * scale + 1) * row_bytes]
        for c in range(3):
            rgb[y * w * 3 + c:(y + 1) * w * 3:3] = row[c::3 * scale][:w]
    return Picture(w, h, rgb)


def uneven_blocks(picture, scale, limit=5):
    """Up to limit (x, y) of frame pixels whose scale by scale block on the
    screen is not all one colour: an enlargement that is not whole blocks."""
    bad = []
    if scale == 1:
        return bad
    row_bytes = picture.width * 3
    for y in range(picture.height // scale):
        first = picture.rgb[y * scale * row_bytes:(y * scale + 1) * row_bytes]
        # Every line of a block row repeats the first one...
        same_rows = all(picture.rgb[(y * scale + r) * row_bytes:(y * scale + r + 1) * row_bytes]
                        == first for r in range(1, scale))
        for x in range(picture.width // scale):
            block = first[x * scale * 3:(x + 1) * scale * 3]
            # ... and within the first line each block is one colour.
            if not same_rows or block != block[:3] * scale:
                bad.append((x, y))
                if len(bad) >= limit:
                    return bad
    return bad


def pause_overlay_shown(frame):
    """Whether each letter of PAUSED_TEXT shows in the overlay's colour."""
    x0, y0 = PAUSED_BOX[0], PAUSED_BOX[1]
    for i, letter in enumerate(PAUSED_TEXT):
        if letter != " " and frame.crop(x0 + 8 * i, y0, 8, 8).count(LIGHT_YELLOW) < 4:
            return False
    return True


def changes(before, after):
    """Where two pictures of one size differ: (bbox, Counter of the new
    colours there), bbox as (x0, y0, x1, y1) exclusive at the far end; None
    when they are the same."""
    if (before.width, before.height) != (after.width, after.height):
        raise ValueError("pictures of different sizes")
    if before.rgb == after.rgb:
        return None
    a, b, w = before.rgb, after.rgb, before.width
    x0, y0, x1, y1 = w, before.height, -1, -1
    colors = Counter()
    for i in range(0, len(a), 3):
        if a[i:i + 3] != b[i:i + 3]:
            x, y = (i // 3) % w, (i // 3) // w
            x0, y0, x1, y1 = min(x0, x), min(y0, y), max(x1, x), max(y1, y)
            colors[tuple(b[i:i + 3])] += 1
    return (x0, y0, x1 + 1, y1 + 1), colors


def parse_ppm(data):
    """A binary PPM (P6, 8 bits a channel) as a Picture."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maxval != 255:
        raise ValueError("not an 8-bit binary PPM")
    pos += 1  # the single whitespace after the header
    return Picture(width, height, data[pos:pos + width * height * 3])


def preload(binary, *libraries):
    """LD_PRELOAD for the game with these libraries loaded into it.  A game
    built with AddressSanitizer wants the sanitizer's runtime first among the
    preloaded libraries, so it goes first, as the binary itself names it."""
    libraries = list(libraries)
    out = subprocess.run(["ldd", binary], capture_output=True, text=True,
                         timeout=COMMAND_TIMEOUT).stdout
    for line in out.splitlines():
        name, _, rest = line.strip().partition(" => ")
        if name.startswith("libasan.so"):
            libraries.insert(0, rest.split(" (")[0])
    return " ".join(libraries)


# --- The X server -------------------------------------------------------------

def unused_display():
    """A display name no X server answers to."""
    for n in range(640, 1000):
        if not (os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n)):
            return ":%d" % n
    raise RuntimeError("no unused display number")


class VirtualScreen:
    """An Xvfb server on a free display number, chosen by the server itself.
    It does not reset when its last client goes (-noreset), so that monitors
    laid out on it stay.

    user: the server runs as that user (and lets anyone connect), as a
    server started as a service or for another user does.  without: names of
    extensions it goes without ("RENDER", "MIT-SHM").  black_root: the root
    window is black rather than Xvfb's grey weave."""

    def __init__(self, width=SCREEN_W, height=SCREEN_H, depth=24, tcp=False, user=None,
                 without=(), black_root=False):
        self.geometry = "%dx%dx%d" % (width, height, depth)
        self.tcp = tcp
        self.user = user
        self.options = [a for name in without for a in ("-extension", name)]
        if black_root:
            self.options.append("-br")
        if user:
            self.options.append("-ac")  # the other user holds no cookie of ours
        self.process = None
        self.display = None

    def start(self, timeout=WAIT):
        if not shutil.which("Xvfb"):
            raise RuntimeError("Xvfb is not installed (Debian package xvfb)")
        read_end, write_end = os.pipe()
        try:
            as_user = ["runuser", "-u", self.user, "--"] if self.user else []
            self.process = subprocess.Popen(
                as_user + ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.geometry,
                           "-listen" if self.tcp else "-nolisten", "tcp", "-noreset"]
                + self.options,
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + timeout
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                if not ready:
                    raise TimeoutError("Xvfb did not report a display within %d s" % timeout)
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise RuntimeError("Xvfb ended before it was ready")
                number += chunk
            self.display = ":" + number.decode().strip()
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        return self.display

    def stop(self):
        if self.process is not None:
            _end_process_group(self.process)
            self.process = None

    def set_monitors(self, monitors, primary=None, keep_screen_monitor=False):
        """Divides the screen into monitors [(x, y, w, h)], as RandR lists
        them (and Xinerama with it): the first takes the screen's output.
        primary: the index of the one RandR names primary, if any.
        keep_screen_monitor: none takes the output, and the server's own
        monitor of the whole screen stays listed beside them, over them all."""
        env = dict(os.environ, DISPLAY=self.display)
        for i, (x, y, w, h) in enumerate(monitors):
            # Any size in millimetres will do; about 96 dots an inch.
            geometry = "%d/%dx%d/%d+%d+%d" % (w, w * 254 // 960, h, h * 254 // 960, x, y)
            name = ("*" if i == primary else "") + "monitor%d" % i
            output = "screen" if i == 0 and not keep_screen_monitor else "none"
            r = subprocess.run(["xrandr", "--setmonitor", name, geometry, output], env=env,
                               capture_output=True, text=True, timeout=COMMAND_TIMEOUT)
            if r.returncode != 0:
                raise RuntimeError("xrandr --setmonitor failed: " + r.stderr)


def start_window_manager(display, env, timeout=WAIT):
    """openbox on display, as a desktop has a window manager; returns its
    process once it manages new windows.  (Owning the WM_S0 selection is not
    enough: a window mapped while openbox is still starting may never be
    shown, and the game library waits for ever for its window to appear.)"""
    if not shutil.which("openbox"):
        raise RuntimeError("openbox is not installed (Debian package openbox)")
    process = subprocess.Popen(["openbox", "--sm-disable"], env=dict(env, DISPLAY=display),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        with XConnection(display) as x:
            wait_until(lambda: x.selection_owner(b"WM_S0"), timeout, "the window manager")
            x.window_gets_managed(timeout)
    except BaseException:
        _end_process_group(process)
        raise
    return process


def _end_process_group(process, grace=3):
    """Ends a process started in a session of its own, and its children."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        if process.poll() is not None:
            break
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            break
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            continue
    # Children (a message box) may outlive the leader.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass
    if process.poll() is None:
        process.wait(grace)


# --- A little of libX11, for what the command-line tools cannot do ------------

class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class _SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]


class _XColor(ctypes.Structure):
    _fields_ = [("pixel", ctypes.c_ulong), ("red", ctypes.c_ushort), ("green", ctypes.c_ushort),
                ("blue", ctypes.c_ushort), ("flags", ctypes.c_char), ("pad", ctypes.c_char)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.POINTER(ctypes.c_char)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]  # the rest is not needed here


_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_CW_OVERRIDE_REDIRECT = 1 << 9
_BUTTON_PRESS_MASK = 1 << 2
_GRAB_MODE_ASYNC = 1
_GRAB_SUCCESS = 0
_Z_PIXMAP = 2
_LSB_FIRST = 0
_ALL_PLANES = 0xFFFFFFFFFFFFFFFF
_IS_VIEWABLE = 2
_REVERT_TO_NONE = 0
_CURRENT_TIME = 0


@functools.lru_cache(maxsize=None)
def _sixteen_bit_colors(masks):
    """Each 16-bit pixel value's 8-bit red, green and blue, as 3 bytes."""
    channels = []
    for mask in masks:
        shift = (mask & -mask).bit_length() - 1
        top = mask >> shift
        channels.append([((v & mask) >> shift) * 255 // top for v in range(65536)])
    return [bytes(c) for c in zip(*channels)]


@functools.lru_cache(maxsize=None)
def _xlib():
    try:
        lib = ctypes.CDLL("libX11.so.6")
    except OSError:
        lib = ctypes.CDLL(ctypes.util.find_library("X11"))
    ulong, vp, c_int = ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int
    signatures = {
        "XOpenDisplay": (vp, [ctypes.c_char_p]),
        "XCloseDisplay": (c_int, [vp]),
        "XDefaultRootWindow": (ulong, [vp]),
        "XInternAtom": (ulong, [vp, ctypes.c_char_p, c_int]),
        "XSendEvent": (c_int, [vp, ulong, c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]),
        "XSetInputFocus": (c_int, [vp, ulong, c_int, ulong]),
        "XSync": (c_int, [vp, c_int]),
        "XQueryTree": (c_int, [vp, ulong, ctypes.POINTER(ulong), ctypes.POINTER(ulong),
                               ctypes.POINTER(ctypes.POINTER(ulong)),
                               ctypes.POINTER(ctypes.c_uint)]),
        "XGetWindowAttributes": (c_int, [vp, ulong, ctypes.POINTER(_WindowAttributes)]),
        "XTranslateCoordinates": (c_int, [vp, ulong, ulong, c_int, c_int,
                                          ctypes.POINTER(c_int), ctypes.POINTER(c_int),
                                          ctypes.POINTER(ulong)]),
        "XFree": (c_int, [vp]),
        "XGrabPointer": (c_int, [vp, ulong, c_int, ctypes.c_uint, c_int, c_int, ulong, ulong,
                                 ulong]),
        "XGetImage": (ctypes.POINTER(_XImage), [vp, ulong, c_int, c_int, ctypes.c_uint,
                                                ctypes.c_uint, ulong, c_int]),
        "XDestroyImage": (c_int, [ctypes.POINTER(_XImage)]),
        "XSetErrorHandler": (vp, [vp]),
        "XGetSelectionOwner": (ulong, [vp, ulong]),
        "XCreateSimpleWindow": (ulong, [vp, ulong, c_int, c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_uint, ulong, ulong]),
        "XMapWindow": (c_int, [vp, ulong]),
        "XChangeWindowAttributes": (c_int, [vp, ulong, ulong,
                                             ctypes.POINTER(_SetWindowAttributes)]),
        "XDestroyWindow": (c_int, [vp, ulong]),
        "XStoreName": (c_int, [vp, ulong, ctypes.c_char_p]),
        "XGetWindowProperty": (c_int, [vp, ulong, ulong, ctypes.c_long, ctypes.c_long, c_int,
                                       ulong, ctypes.POINTER(ulong), ctypes.POINTER(c_int),
                                       ctypes.POINTER(ulong), ctypes.POINTER(ulong),
                                       ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]),
        "XGetAtomName": (ctypes.c_void_p, [vp, ulong]),
        "XSelectInput": (c_int, [vp, ulong, ctypes.c_long]),
        "XPending": (c_int, [vp]),
        "XNextEvent": (c_int, [vp, ctypes.POINTER(_XEvent)]),
        "XMoveWindow": (c_int, [vp, ulong, c_int, c_int]),
        "XListInstalledColormaps": (ctypes.POINTER(ulong), [vp, ulong, ctypes.POINTER(c_int)]),
        "XQueryColors": (c_int, [vp, ulong, ctypes.POINTER(_XColor), c_int]),
    }
    for name, (restype, argtypes) in signatures.items():
        fn = getattr(lib, name)
        fn.restype, fn.argtypes = restype, argtypes
    return lib


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda display, event: 0)  # a window that vanished meanwhile is no reason to exit


class XConnection:
    """A short-lived connection to the virtual X server."""

    def __init__(self, display):
        self.x = _xlib()
        self.x.XSetErrorHandler(ctypes.cast(_X_ERROR_HANDLER, ctypes.c_void_p))
        self.d = self.x.XOpenDisplay(display.encode())
        if not self.d:
            raise RuntimeError("cannot open X display " + display)
        self.root = self.x.XDefaultRootWindow(self.d)

    def close(self):
        if self.d:
            self.x.XCloseDisplay(self.d)
            self.d = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send_protocol(self, window, protocol, *data):
        """A WM_PROTOCOLS message to the program that made the window, as a
        window manager sends it."""
        ev = _XEvent()
        ev.xclient.type = _CLIENT_MESSAGE
        ev.xclient.window = window
        ev.xclient.message_type = self.atom("WM_PROTOCOLS")
        ev.xclient.format = 32
        for i, value in enumerate((self.atom(protocol),) + data):
            ev.xclient.l[i] = value
        self.x.XSendEvent(self.d, window, 0, 0, ctypes.byref(ev))
        self.x.XSync(self.d, 0)

    def send_delete_window(self, window):
        """What a window manager does when the close button is clicked."""
        self.send_protocol(window, "WM_DELETE_WINDOW", _CURRENT_TIME)

    def send_ping(self, window, stamp):
        """What a window manager sends to learn whether a program still
        answers (_NET_WM_PING)."""
        self.send_protocol(window, "_NET_WM_PING", stamp, window)

    def watch_root_messages(self):
        """From now on this connection hears the client messages sent to the
        root window, as a window manager does (a ping's answer among them)."""
        self.x.XSelectInput(self.d, self.root, _SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XSync(self.d, 0)

    def client_messages(self):
        """[(message type name, [five data items])] of the client messages
        that arrived since the last call."""
        found = []
        ev = _XEvent()
        while self.x.XPending(self.d):
            self.x.XNextEvent(self.d, ctypes.byref(ev))
            if ev.xclient.type == _CLIENT_MESSAGE:
                found.append((self.atom_name(ev.xclient.message_type),
                              [v & 0xFFFFFFFF for v in ev.xclient.l]))
        return found

    def atom(self, name):
        return self.x.XInternAtom(self.d, name.encode(), 0)

    def move(self, window, x, y):
        """Moves a window, as the player dragging it (a window manager's
        frame goes with it)."""
        self.x.XMoveWindow(self.d, window, x, y)
        self.x.XSync(self.d, 0)

    def selection_owner(self, name):
        """The window that owns the selection name (0: none)."""
        return self.x.XGetSelectionOwner(self.d, self.x.XInternAtom(self.d, name, 0))

    def parent(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.d, window, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(n)):
            return None
        if children:
            self.x.XFree(ctypes.cast(children, ctypes.c_void_p))
        return parent.value

    def window_gets_managed(self, timeout):
        """Maps small windows, one after another, until the window manager
        takes one into a frame of its own; removes them.  (A window mapped
        while the window manager is still starting may stay unmapped.)"""
        deadline = time.monotonic() + timeout
        while True:
            window = self.x.XCreateSimpleWindow(self.d, self.root, 0, 0, 16, 16, 0, 0, 0)
            self.x.XMapWindow(self.d, window)
            self.x.XSync(self.d, 0)
            try:
                wait_until(lambda: self.parent(window) not in (None, self.root), 1,
                           "the window manager to manage a window")
                return
            except TimeoutError:
                if time.monotonic() >= deadline:
                    raise
            finally:
                self.x.XDestroyWindow(self.d, window)
                self.x.XSync(self.d, 0)

    def atom_name(self, atom):
        name = self.x.XGetAtomName(self.d, atom)
        if not name:
            return None
        try:
            return ctypes.string_at(name).decode()
        finally:
            self.x.XFree(name)

    def property(self, window, name):
        """A window's property as (type name, value): bytes for 8-bit data, a
        list of numbers for 32-bit data (atoms, windows, cardinals); None
        when the window has no such property."""
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        n, after = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        status = self.x.XGetWindowProperty(
            self.d, window, self.x.XInternAtom(self.d, name.encode(), 0), 0, 1 << 24, 0, 0,
            ctypes.byref(actual), ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
            ctypes.byref(data))
        if status != 0 or not actual.value:
            return None
        try:
            if fmt.value == 8:
                value = ctypes.string_at(data, n.value)
            elif fmt.value == 32:  # Xlib hands 32-bit items over as (signed) C longs
                value = [v & 0xFFFFFFFF
                         for v in ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:n.value]]
            else:
                value = list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ushort))[:n.value])
        finally:
            if data:
                self.x.XFree(data)
        return self.atom_name(actual.value), value

    def open_window(self, name):
        """Maps a window of this connection, as another program's, named
        name; it stays until the connection closes."""
        window = self.x.XCreateSimpleWindow(self.d, self.root, 0, 0, 200, 100, 0, 0, 0)
        self.x.XStoreName(self.d, window, name.encode())
        self.x.XMapWindow(self.d, window)
        self.x.XSync(self.d, 0)
        return window

    def cover(self, x, y, w, h, pixel=0xFFFFFF):
        """Maps a window of one colour over part of the screen, above
        everything and with no window manager's say (override-redirect); it
        stays until destroyed or the connection closes."""
        window = self.x.XCreateSimpleWindow(self.d, self.root, x, y, w, h, 0, 0, pixel)
        attrs = _SetWindowAttributes()
        attrs.override_redirect = 1
        self.x.XChangeWindowAttributes(self.d, window, _CW_OVERRIDE_REDIRECT,
                                       ctypes.byref(attrs))
        self.x.XMapWindow(self.d, window)
        self.x.XSync(self.d, 0)
        return window

    def destroy(self, window):
        self.x.XDestroyWindow(self.d, window)
        self.x.XSync(self.d, 0)

    def grab_pointer(self):
        """Takes the pointer for this connection until it is closed."""
        status = self.x.XGrabPointer(self.d, self.root, 0, _BUTTON_PRESS_MASK, _GRAB_MODE_ASYNC,
                                     _GRAB_MODE_ASYNC, 0, 0, _CURRENT_TIME)
        self.x.XSync(self.d, 0)
        if status != _GRAB_SUCCESS:
            raise RuntimeError("cannot grab the pointer (status %d)" % status)

    def focus(self, window):
        """Gives the keyboard focus to window (the root: to no program)."""
        self.x.XSetInputFocus(self.d, window, _REVERT_TO_NONE, _CURRENT_TIME)
        self.x.XSync(self.d, 0)

    def grab(self, x, y, w, h):
        """A Picture of part of the root in the colours on the screen, from
        32 bits a pixel (blue in the low byte, as 24-bit screens have), 16
        bits a pixel (true colour, whatever its masks), or 8 bits a pixel
        through the colormap installed (which the screen shows, whatever the
        root's is); None for other pixel formats."""
        image = self.x.XGetImage(self.d, self.root, x, y, w, h, _ALL_PLANES, _Z_PIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed")
        try:
            im = image.contents
            bpp, masks = im.bits_per_pixel, (im.red_mask, im.green_mask, im.blue_mask)
            if im.byte_order != _LSB_FIRST or bpp not in (8, 16, 32) or (
                    bpp == 32 and masks != (0xFF0000, 0xFF00, 0xFF)):
                return None
            raw = ctypes.string_at(im.data, im.bytes_per_line * h)
        finally:
            self.x.XDestroyImage(image)
        size = bpp // 8
        rows = b"".join(raw[r * im.bytes_per_line:r * im.bytes_per_line + size * w]
                        for r in range(h))
        rgb = bytearray(3 * w * h)
        if bpp == 32:
            rgb[0::3], rgb[1::3], rgb[2::3] = rows[2::4], rows[1::4], rows[0::4]
        elif bpp == 16:
            table = _sixteen_bit_colors(masks)
            rgb = b"".join(table[p] for p in array.array("H", rows))
        else:
            for c, table in enumerate(self._installed_colors()):
                rgb[c::3] = rows.translate(table)
        return Picture(w, h, rgb)

    def _installed_colors(self):
        """Three tables (red, green, blue) from pixel value to 8-bit channel,
        through the colormap the screen shows."""
        n = ctypes.c_int()
        maps = self.x.XListInstalledColormaps(self.d, self.root, ctypes.byref(n))
        if not maps or n.value < 1:
            raise RuntimeError("no colormap installed")
        try:
            colormap = maps[0]
        finally:
            self.x.XFree(ctypes.cast(maps, ctypes.c_void_p))
        colors = (_XColor * 256)()
        for i in range(256):
            colors[i].pixel = i
        self.x.XQueryColors(self.d, colormap, colors, 256)
        return [bytes(getattr(colors[i], name) >> 8 for i in range(256))
                for name in ("red", "green", "blue")]

    def viewable_windows(self):
        """[(window, x, y, width, height)] of every viewable window, with its
        position on the root, in stacking order from the bottom."""
        found = []

        def walk(window):
            root, parent = ctypes.c_ulong(), ctypes.c_ulong()
            children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            if not self.x.XQueryTree(self.d, window, ctypes.byref(root), ctypes.byref(parent),
                                     ctypes.byref(children), ctypes.byref(n)):
                return
            ids = [children[i] for i in range(n.value)]
            if children:
                self.x.XFree(ctypes.cast(children, ctypes.c_void_p))
            for child in ids:
                attrs = _WindowAttributes()
                if not self.x.XGetWindowAttributes(self.d, child, ctypes.byref(attrs)):
                    continue
                if attrs.map_state != _IS_VIEWABLE:
                    continue
                ax, ay, dummy = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
                self.x.XTranslateCoordinates(self.d, child, self.root, 0, 0, ctypes.byref(ax),
                                             ctypes.byref(ay), ctypes.byref(dummy))
                found.append((child, ax.value, ay.value, attrs.width, attrs.height))
                walk(child)

        walk(self.root)
        return found


# --- The game -----------------------------------------------------------------

ASOUNDRC = """pcm.!default {
  type plug
  slave { pcm "capture"; format S16_LE; rate 44100; channels 2; }
}
pcm.capture {
  type file
  slave.pcm "null"
  file "%s"
  format "raw"
}
"""


class Game:
    """The game binary in a temporary working directory holding a copy of
    data/, on a virtual screen of its own (screen=False: with no X server
    at all, and no DISPLAY).

    window_manager=True: openbox manages the virtual screen from before the
    game starts.  env: variables to set for the game; a value of None removes
    the variable from the game's environment.

    pointer_taken=True: another program holds the pointer from before the
    game starts until it stops; the full-screen display, which must take the
    pointer, cannot be set up then, and the game has to make do with a window.

    monitors=[(x, y, w, h), ...]: the screen divided into these monitors;
    primary_monitor: the index of the one named primary.
    pointer=(x, y): where the pointer is when the game starts.
    over_tcp=True: the game reaches the X server through TCP on this machine,
    as over a network, where the server's shared memory is out of reach (the
    harness and its tools still use the local socket).
    server: more options of the VirtualScreen (depth, user, without,
    black_root); keep_screen_monitor: see VirtualScreen.set_monitors.
    """

    def __init__(self, screen=True, capture_sound=False, copy_data=True, env=None,
                 binary=None, source_dir=None, pointer_taken=False,
                 screen_size=(SCREEN_W, SCREEN_H), window_manager=False, monitors=(),
                 primary_monitor=None, pointer=None, over_tcp=False, server=None,
                 keep_screen_monitor=False):
        self.binary = binary or os.environ.get("ZORV_BINARY")
        self.source_dir = source_dir or os.environ.get("ZORV_SOURCE_DIR") or os.getcwd()
        if not self.binary:
            raise RuntimeError("ZORV_BINARY must name the game binary")
        self.want_screen = screen
        self.capture_sound = capture_sound
        self.copy_data = copy_data
        self.pointer_taken = pointer_taken
        self.screen_size = tuple(screen_size)
        self.window_manager = window_manager
        self.monitors = [tuple(m) for m in monitors]
        self.primary_monitor = primary_monitor
        self.pointer = pointer
        self.over_tcp = over_tcp
        self.server = dict(server or {})
        self.keep_screen_monitor = keep_screen_monitor
        self._window_manager = None
        self._pointer_holder = None
        self.extra_env = dict(env or {})
        self.screen = None
        self.process = None
        self.workdir = None
        self.home = None
        self.sound_file = None
        self._returncode = None

    # Lifetime

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def start(self):
        try:
            self.workdir = tempfile.mkdtemp(prefix="zorv-e2e-")
            if self.copy_data:
                data = os.path.join(self.source_dir, "data")
                if os.path.isdir(data):
                    shutil.copytree(data, os.path.join(self.workdir, "data"))
            # A home of its own, so that no sound setting of the user's applies.
            self.home = os.path.join(self.workdir, "home")
            os.mkdir(self.home)
            if self.capture_sound:
                self.sound_file = os.path.join(self.workdir, "capture.raw")
                with open(os.path.join(self.home, ".asoundrc"), "w") as f:
                    f.write(ASOUNDRC % self.sound_file)
            env = dict(os.environ)
            env.pop("DISPLAY", None)
            env.pop("XAUTHORITY", None)
            env["HOME"] = self.home
            # Libraries the game links leave memory behind at exit; that is no finding.
            env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
            if self.want_screen:
                self.screen = VirtualScreen(*self.screen_size, tcp=self.over_tcp, **self.server)
                env["DISPLAY"] = self.screen.start()
                if self.monitors:
                    self.screen.set_monitors(self.monitors, self.primary_monitor,
                                             self.keep_screen_monitor)
                if self.window_manager:
                    self._window_manager = start_window_manager(env["DISPLAY"], env)
                if self.pointer_taken:
                    self._pointer_holder = XConnection(env["DISPLAY"])
                    self._pointer_holder.grab_pointer()
                if self.pointer:
                    subprocess.run(["xdotool", "mousemove", "--sync", str(self.pointer[0]),
                                    str(self.pointer[1])], env=env, capture_output=True,
                                   timeout=COMMAND_TIMEOUT, check=True)
            env.update(self.extra_env)
            for name in [n for n, v in env.items() if v is None]:
                del env[name]
            self.env = env
            self._launch()
        except BaseException:
            self.stop()
            raise
        return self

    def _launch(self):
        self._out = open(os.path.join(self.workdir, "stdout"), "wb")
        self._err = open(os.path.join(self.workdir, "stderr"), "wb")
        self._returncode = None
        env = self.env
        if self.over_tcp:
            env = dict(env, DISPLAY="127.0.0.1" + self.screen.display)
        self.process = subprocess.Popen(
            [os.path.abspath(self.binary)], cwd=self.workdir, env=env,
            stdin=subprocess.DEVNULL, stdout=self._out, stderr=self._err,
            start_new_session=True)

    def run_again(self):
        """Starts the game once more on the same screen, in the same working
        directory, once the last run has ended: many short runs without
        starting an X server and a window manager for each."""
        if self.running():
            raise RuntimeError("the game is still running")
        self.wait_for_exit(0)
        self.process = None
        for f in (self._out, self._err):
            f.close()
        self._launch()

    def stop(self):
        """Ends the game (and any message box of it) and the X server, and
        removes the working directory.  Safe to call more than once."""
        if self.process is not None:
            _end_process_group(self.process)
            if self._returncode is None:
                self._returncode = self.process.returncode
            self.process = None
        for f in (getattr(self, "_out", None), getattr(self, "_err", None)):
            if f is not None and not f.closed:
                f.close()
        if self._pointer_holder is not None:
            self._pointer_holder.close()  # while the server is still there
            self._pointer_holder = None
        if self._window_manager is not None:
            _end_process_group(self._window_manager)
            self._window_manager = None
        if self.screen is not None:
            self.screen.stop()
            self.screen = None
        if self.workdir is not None:
            self._stderr_saved = self._read("stderr")
            if not os.environ.get("ZORV_E2E_KEEP"):
                shutil.rmtree(self.workdir, ignore_errors=True)
            self.workdir = None

    # The process

    @property
    def display(self):
        return self.screen.display if self.screen else None

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_for_exit(self, timeout):
        """The exit status; raises TimeoutError if the game is still running."""
        if self.process is None:
            return self._returncode
        try:
            self._returncode = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError("the game did not end within %s s" % timeout) from None
        return self._returncode

    def _read(self, name):
        if self.workdir is None:
            return getattr(self, "_%s_saved" % name, "")
        try:
            with open(os.path.join(self.workdir, name), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except FileNotFoundError:  # start() failed before the game was started
            return ""

    def stderr_text(self):
        return self._read("stderr")

    def fatal_lines(self):
        """The lines on standard error that report a fatal error."""
        return [l for l in self.stderr_text().splitlines() if l.startswith(TITLE + ":")]

    def log_text(self):
        """log.txt of the working directory, or None when there is none."""
        path = os.path.join(self.workdir, "log.txt")
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def captured_sound(self):
        """Everything the game played so far, as signed 16-bit samples,
        left and right interleaved, 44100 frames a second."""
        samples = array.array("h")
        if self.sound_file and os.path.exists(self.sound_file):
            with open(self.sound_file, "rb") as f:
                data = f.read()
            samples.frombytes(data[:len(data) // 2 * 2])
        return samples

    # Talking to the X server

    def _run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                              timeout=COMMAND_TIMEOUT)

    def _x(self):
        if not self.display:
            raise RuntimeError("the game has no screen")
        return XConnection(self.display)

    def find_window(self, name=TITLE, timeout=WAIT):
        """The id of the window whose title is name, once it exists."""
        def search():
            r = self._run("xdotool", "search", "--name", "^%s$" % name)
            ids = r.stdout.split()
            return int(ids[0]) if ids else None
        return wait_until(search, timeout, "a window named %r" % name)

    def picture_windows(self):
        """[(window, Place)] of the viewable windows that show the game's
        picture, bottom first: where the picture is on the root, and its
        scale."""
        with self._x() as x:
            return picture_places(x.viewable_windows(), self.screen_size, self.monitors)

    def full_screen(self):
        """Whether a window of the game's covers the whole screen."""
        with self._x() as x:
            return any((w, h) == self.screen_size for _, _, _, w, h in x.viewable_windows())

    def wait_for_picture(self, timeout=WAIT):
        """The Place of the game's picture on the root once it is on view:
        (x, y) of its top-left corner, and .scale."""
        def shown():
            if not self.running():
                raise RuntimeError("the game ended; stderr: " + self.stderr_text())
            found = self.picture_windows()
            return found[-1][1] if found else None
        return wait_until(shown, timeout, "the game's picture")

    def key(self, *keys, delay_ms=40):
        """Presses and releases keys in turn, by X keysym names such as
        "space", "Escape", "Return", "KP_8", "Left".  For a key with Alt
        held use key_with: a chord such as "alt+Return" lets go of Alt at
        once, before a busy game may have looked at it."""
        r = self._run("xdotool", "key", "--delay", str(delay_ms), *keys)
        if r.returncode != 0:
            raise RuntimeError("xdotool key failed: " + r.stderr)

    def key_with(self, modifier, key, hold=0.5):
        """Presses key while modifier ("alt", "ctrl", "shift") is held down.
        The game looks at the modifier when it gets round to the key, so the
        modifier stays down for a while, as a player's finger would."""
        for args in (("keydown", modifier), ("key", key)):
            r = self._run("xdotool", *args)
            if r.returncode != 0:
                raise RuntimeError("xdotool %s failed: %s" % (args[0], r.stderr))
        time.sleep(hold)
        self._run("xdotool", "keyup", modifier)

    def screenshot(self, x=0, y=0, w=None, h=None):
        """Part of the root window (all of it by default) as a Picture."""
        w = self.screen_size[0] if w is None else w
        h = self.screen_size[1] if h is None else h
        with self._x() as conn:
            shot = conn.grab(x, y, w, h)
        if shot is not None:
            return shot
        r = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                           env=self.env, capture_output=True, timeout=COMMAND_TIMEOUT)
        if r.returncode != 0:
            raise RuntimeError("import failed: " + r.stderr.decode(errors="replace"))
        return parse_ppm(r.stdout).crop(x, y, w, h)

    def wait_for_screenshot(self, predicate, timeout=WAIT, what="a picture on the screen"):
        """The first screenshot of the whole root for which predicate is true."""
        def check():
            shot = self.screenshot()
            return shot if predicate(shot) else None
        return wait_until(check, timeout, what, interval=0.1)

    def wait_for_shown_frame(self, accept, timeout=WAIT, what="a picture"):
        """(Place, screenshot) of the game's picture, wherever it is shown,
        once accept(frame) is true of the frame read back from it."""
        def shown():
            found = self.picture_windows()
            if not found:
                return None
            where = found[-1][1]
            shot, _ = self.picture(where)
            return (where, shot) if accept(shrink(shot, where.scale)) else None
        return wait_until(shown, timeout, what, interval=0.2)

    def wait_for_picture_elsewhere(self, place, timeout=WAIT):
        """The Place of the game's picture once it is no longer at place (or
        no longer of its scale)."""
        def moved():
            now = self.wait_for_picture()
            return now if now != place else None
        return wait_until(moved, timeout, "the picture away from %s" % (place,))

    def picture(self, origin=None):
        """The game's picture as it is on the screen now, at its scale, and
        its Place (origin: a Place from wait_for_picture)."""
        place = origin if isinstance(origin, Place) else self.wait_for_picture()
        if origin is not None and not isinstance(origin, Place):
            place = Place(origin[0], origin[1], place.scale)
        k = place.scale
        return self.screenshot(place[0], place[1], k * FRAME_W, k * FRAME_H), place

    def frame(self, origin=None):
        """The game's 512 by 384 frame as it is on the screen now, read back
        from its enlarged picture."""
        shot, place = self.picture(origin)
        return shrink(shot, place.scale)

    def wait_for_frame(self, predicate, timeout=WAIT, what="a frame"):
        """The first frame for which predicate(frame) is true."""
        def check():
            f = self.frame()
            return f if predicate(f) else None
        return wait_until(check, timeout, what, interval=0.1)

    def steady_frame(self, accept=None, timeout=WAIT, gap=0.3):
        """A frame that stays the same for gap seconds (and for which
        accept(frame) is true, if given): the picture of a screen that is not
        moving, such as a paused game."""
        last = [None]

        def check():
            f = self.frame()
            same = last[0] is not None and f.rgb == last[0].rgb
            last[0] = f
            if same and (accept is None or accept(f)):
                return f
            time.sleep(gap)
            return None
        return wait_until(check, timeout, "a steady picture", interval=0)

    def close_window(self):
        """Clicks the window's close button, as a window manager passes it on."""
        window = self.find_window()
        with self._x() as x:
            x.send_delete_window(window)

    def point_at_picture(self):
        """Moves the pointer onto the game's picture.  With no window manager
        the keyboard follows the pointer until something takes the focus."""
        place = self.wait_for_picture()
        x, y = place[0] + place.scale * FRAME_W // 2, place[1] + place.scale * FRAME_H // 2
        # --sync waits for a motion, and there is none where the pointer is
        # already (the library's full screen puts it in the middle).
        at = self._run("xdotool", "getmouselocation", "--shell").stdout.split()
        if ("X=%d" % x, "Y=%d" % y) != tuple(at[:2]):
            self._run("xdotool", "mousemove", "--sync", str(x), str(y))

    def focus_elsewhere(self):
        """Another program takes the keyboard focus: the game is switched out.
        The game's window has the focus first, so that it surely loses it;
        the game library takes a moment to notice."""
        windows = self.picture_windows()
        with self._x() as x:
            if windows:
                x.focus(windows[-1][0])
            x.focus(x.root)

    # Fatal errors

    def message_box_text(self):
        """The text of the message box the game shows, or None.  Under X the
        game library shows it through xmessage, whose last argument it is."""
        if self.process is None:
            return None
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % pid) as f:
                    stat = f.read()
                ppid = int(stat[stat.rindex(")") + 2:].split()[1])
                if ppid != self.process.pid:
                    continue
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    args = f.read().split(b"\0")[:-1]
            except (OSError, ValueError):
                continue
            if args and os.path.basename(args[0].decode()) == "xmessage":
                return args[-1].decode("utf-8", "replace")
        return None

    def message_box_window(self, timeout=WAIT):
        """The id of the message box's window (xmessage's, whatever its title)."""
        def search():
            r = self._run("xdotool", "search", "--classname", "^xmessage$")
            ids = r.stdout.split()
            return int(ids[0]) if ids else None
        return wait_until(search, timeout, "the message box's window")

    def message_box_title(self, timeout=WAIT):
        """The title of the message box's window."""
        window = self.message_box_window(timeout)
        return self._run("xdotool", "getwindowname", str(window)).stdout.rstrip("\n")

    def dismiss_message_box(self, timeout=WAIT):
        """Waits for the message box, presses Return in it and returns its text."""
        text = wait_until(self.message_box_text, timeout, "a message box")
        window = self.message_box_window(timeout)
        self._run("xdotool", "windowfocus", "--sync", str(window))
        self.key("Return")
        return text
