"""The game's window carries the game's icon, name and class, as a desktop
reads them.

The window manager hints (WM_HINTS) name an icon pixmap and mask whose pixels
are the XPM that tools/icongen made from the train sprite at build time,
transparent where it is transparent.  _NET_WM_ICON, which panels and window
switchers read, holds the 16, 32, 48 and 64 pixel icons icongen made.  WM_CLASS
names the game as the desktop entry's StartupWMClass does, and _NET_WM_NAME
is its name in UTF-8.  The full-screen window carries them too: with openbox
the game's own window kept full screen, without a window manager the
library's full-screen window.
"""

import ctypes
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import TITLE, Game, _xlib, wait_until  # noqa: E402

SOURCE = os.environ.get("ZORV_SOURCE_DIR") or os.getcwd()
BUILD = os.environ.get("ZORV_BUILD_DIR") or os.path.join(SOURCE, "build")
XPM = os.path.join(BUILD, "icons", "zorv-tivorak.xpm")
NET_ICONS = os.path.join(BUILD, "icons", "zorv-tivorak-icons.inc")
DESKTOP_ENTRY = os.path.join(SOURCE, "packaging", "zorv-tivorak.desktop")
EXIT_TIMEOUT = 20

_ICON_PIXMAP_HINT = 1 << 2
_ICON_MASK_HINT = 1 << 5
_Z_PIXMAP = 2


class _WMHints(ctypes.Structure):
    _fields_ = [("flags", ctypes.c_long), ("input", ctypes.c_int),
                ("initial_state", ctypes.c_int), ("icon_pixmap", ctypes.c_ulong),
                ("icon_window", ctypes.c_ulong), ("icon_x", ctypes.c_int),
                ("icon_y", ctypes.c_int), ("icon_mask", ctypes.c_ulong),
                ("window_group", ctypes.c_ulong)]


class _Image(ctypes.Structure):  # the head of XImage, for the colour masks
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _Visual(ctypes.Structure):
    _fields_ = [("ext_data", ctypes.c_void_p), ("visualid", ctypes.c_ulong),
                ("c_class", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


def _icon_xlib():
    x = _xlib()
    ulong, vp, c_int, c_uint = ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int, ctypes.c_uint
    signatures = {
        "XGetWMHints": (ctypes.POINTER(_WMHints), [vp, ulong]),
        "XGetGeometry": (c_int, [vp, ulong, ctypes.POINTER(ulong), ctypes.POINTER(c_int),
                                 ctypes.POINTER(c_int), ctypes.POINTER(c_uint),
                                 ctypes.POINTER(c_uint), ctypes.POINTER(c_uint),
                                 ctypes.POINTER(c_uint)]),
        "XGetImage": (ctypes.POINTER(_Image), [vp, ulong, c_int, c_int, c_uint, c_uint, ulong,
                                               c_int]),
        "XGetPixel": (ulong, [ctypes.POINTER(_Image), c_int, c_int]),
        "XDestroyImage": (c_int, [ctypes.POINTER(_Image)]),
        "XDefaultScreen": (c_int, [vp]),
        "XDefaultVisual": (ctypes.POINTER(_Visual), [vp, c_int]),
    }
    lib = ctypes.CDLL(x._name)  # a handle of its own, so the harness's signatures stay
    for name, (restype, argtypes) in signatures.items():
        fn = getattr(lib, name)
        fn.restype, fn.argtypes = restype, argtypes
    return lib


def _channel(pixel, mask):
    shift = (mask & -mask).bit_length() - 1
    return (pixel & mask) >> shift


def read_drawable(lib, display, drawable):
    """(width, height, depth, {(x, y): pixel}) of a pixmap."""
    root, w, h = ctypes.c_ulong(), ctypes.c_uint(), ctypes.c_uint()
    x = ctypes.c_int()
    border, depth = ctypes.c_uint(), ctypes.c_uint()
    if not lib.XGetGeometry(display, drawable, ctypes.byref(root), ctypes.byref(x),
                            ctypes.byref(x), ctypes.byref(w), ctypes.byref(h),
                            ctypes.byref(border), ctypes.byref(depth)):
        raise RuntimeError("no such pixmap")
    image = lib.XGetImage(display, drawable, 0, 0, w.value, h.value, ctypes.c_ulong(-1).value,
                          _Z_PIXMAP)
    if not image:
        raise RuntimeError("XGetImage failed on the pixmap")
    try:
        pixels = {(i, j): lib.XGetPixel(image, i, j)
                  for j in range(h.value) for i in range(w.value)}
    finally:
        lib.XDestroyImage(image)
    return w.value, h.value, depth.value, pixels


def window_icon(display_name, window):
    """(width, height, {(x, y): (r, g, b) or None}) of a window's icon as its
    WM_HINTS give it, None marking the pixels the mask leaves out."""
    lib = _icon_xlib()
    display = _xlib().XOpenDisplay(display_name.encode())
    if not display:
        raise RuntimeError("cannot open the display")
    try:
        hints = lib.XGetWMHints(display, window)
        if not hints:
            return None
        h = hints.contents
        flags, pixmap, mask = h.flags, h.icon_pixmap, h.icon_mask
        _xlib().XFree(ctypes.cast(hints, ctypes.c_void_p))
        if not flags & _ICON_PIXMAP_HINT:
            return None
        # A pixmap has no visual of its own: its pixels are the screen's.
        visual = lib.XDefaultVisual(display, lib.XDefaultScreen(display)).contents
        masks = (visual.red_mask, visual.green_mask, visual.blue_mask)
        w, ht, _, colours = read_drawable(lib, display, pixmap)
        shown = {p: 1 for p in colours}
        if flags & _ICON_MASK_HINT:
            mw, mh, mdepth, bits = read_drawable(lib, display, mask)
            assert (mw, mh, mdepth) == (w, ht, 1), (mw, mh, mdepth)
            shown = bits
        return w, ht, {p: tuple(_channel(v, m) for m in masks) if shown[p] else None
                       for p, v in colours.items()}
    finally:
        _xlib().XCloseDisplay(display)


def read_xpm(path):
    """(width, height, {(x, y): (r, g, b) or None}) of an XPM whose colours
    are "#RRGGBB" or None."""
    with open(path) as f:
        strings = [line.split('"')[1] for line in f if line.startswith('"')]
    w, h, ncolors, cpp = (int(v) for v in strings[0].split())
    colours = {}
    for entry in strings[1:1 + ncolors]:
        key, value = entry[:cpp], entry[cpp:].split()
        assert value[0] == "c", entry
        colours[key] = None if value[1] == "None" else tuple(
            int(value[1][i:i + 2], 16) for i in (1, 3, 5))
    rows = strings[1 + ncolors:]
    assert len(rows) == h, "%d rows, not %d" % (len(rows), h)
    return w, h, {(x, y): colours[row[x * cpp:(x + 1) * cpp]]
                  for y, row in enumerate(rows) for x in range(w)}


def split_icons(items):
    """{(width, height): [0xAARRGGBB, ...]} of a _NET_WM_ICON list: width,
    height and pixels of each icon in turn."""
    icons, i = {}, 0
    while i + 2 <= len(items):
        w, h = items[i], items[i + 1]
        icons[(w, h)] = items[i + 2:i + 2 + w * h]
        i += 2 + w * h
    return icons


def read_net_icons(path):
    """The _NET_WM_ICON list icongen made, as split_icons gives it."""
    with open(path) as f:
        return split_icons([int(v, 0) for line in f if not line.startswith("//")
                            for v in line.replace(",", " ").split()])


def startup_wm_class():
    with open(DESKTOP_ENTRY) as f:
        for line in f:
            if line.startswith("StartupWMClass="):
                return line.split("=", 1)[1].strip()
    return None


def shown_windows(game):
    """The top-level windows of the game on view: the window manager's
    clients, or without one the viewable children of the root."""
    with game._x() as x:
        clients = x.property(x.root, "_NET_CLIENT_LIST")
        if clients:
            return clients[1]
        return [w for w, *_ in x.viewable_windows() if x.parent(w) == x.root]


class WindowIconTest(unittest.TestCase):
    def check_names_and_icons(self, game, what):
        windows = shown_windows(game)
        self.assertEqual(len(windows), 1, "%s: windows on view" % what)
        with game._x() as x:
            wm_class = x.property(windows[0], "WM_CLASS")
            name = x.property(windows[0], "_NET_WM_NAME")
            icon = x.property(windows[0], "_NET_WM_ICON")
        self.assertIsNotNone(wm_class, what)
        instance, klass = wm_class[1].split(b"\0")[:2]
        self.assertEqual(instance.decode(), startup_wm_class(), what)
        self.assertEqual(klass, b"Zorv-tivorak", what)
        self.assertEqual(name, ("UTF8_STRING", TITLE.encode()), what)
        self.assertIsNotNone(icon, "%s: no _NET_WM_ICON" % what)
        got = split_icons(icon[1])
        self.assertEqual(sorted(got), [(16, 16), (32, 32), (48, 48), (64, 64)], what)
        self.assertTrue(got == read_net_icons(NET_ICONS), "%s: icon pixels differ" % what)
        self.assertTrue(any(p >> 24 for p in got[(32, 32)]), "%s: a blank 32 px icon" % what)

    def test_window_and_full_screen_carry_class_name_and_icons(self):
        self.assertEqual(startup_wm_class(), "zorv-tivorak")
        # 1920 x 1080 with openbox: a window, then full screen.  1024 x 768
        # bare: the library's full screen, then a window.
        for size, window_manager, kinds in (((1920, 1080), True, ("window", "full screen")),
                                            ((1024, 768), False, ("full screen", "window"))):
            game = Game(screen_size=size, window_manager=window_manager)
            self.addCleanup(game.stop)
            game.start()
            game.wait_for_picture()
            for n, kind in enumerate(kinds):
                if n:
                    game.point_at_picture()
                    game.key_with("alt", "Return")
                wait_until(lambda: game.full_screen() == (kind == "full screen"), harness.WAIT,
                           kind)
                # The game names a new window before it draws into it.
                wait_until(lambda: len(game.frame().colors()) > 1, harness.WAIT, "a picture")
                self.check_names_and_icons(game, "%dx%d %s" % (size + (kind,)))
            game.close_window()
            self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())
            game.stop()

    def test_window_shows_the_icon_made_from_the_train_sprite(self):
        want = read_xpm(XPM)
        self.assertTrue(any(c is not None for c in want[2].values()), "an empty icon")
        game = Game(window_manager=True)
        self.addCleanup(game.stop)
        game.start()
        game.wait_for_picture()
        got = window_icon(game.display, game.find_window())
        self.assertIsNotNone(got, "the window names no icon")
        self.assertEqual(got[:2], want[:2], "icon size")
        wrong = [p for p in want[2] if got[2][p] != want[2][p]]
        self.assertEqual(wrong[:5], [], "%d pixels differ, first %s: %s on the window, %s made" % (
            len(wrong), wrong[:1], [got[2][p] for p in wrong[:1]], [want[2][p] for p in wrong[:1]]))
        game.close_window()
        self.assertEqual(game.wait_for_exit(EXIT_TIMEOUT), 0, game.stderr_text())


if __name__ == "__main__":
    unittest.main()
