#!/usr/bin/env python3
"""The keys and pointer buttons held down on a lane's X server, let go.

A test that presses a key or a button and ends before letting it go leaves it
held for every test after it on that display, and X repeats a held key until
it comes up: the next test in the lane would type what it never pressed.
Prints each key and button that was held, one a line, and lets it go.
Usage: lane-input.py (on $DISPLAY)."""

import ctypes
import ctypes.util
import sys

BUTTON_MASKS = {1: 1 << 8, 2: 1 << 9, 3: 1 << 10, 4: 1 << 11, 5: 1 << 12}


def main():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char * 32]
    xlib.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
    xlib.XKeycodeToKeysym.restype = ctypes.c_ulong
    xlib.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
    xlib.XKeysymToString.restype = ctypes.c_char_p
    xlib.XKeysymToString.argtypes = [ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                          ctypes.c_ulong]

    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("lane-input.py: cannot open the display")
    keys = (ctypes.c_char * 32)()
    xlib.XQueryKeymap(display, keys)
    for code in range(8, 256):
        if keys[code // 8][0] >> (code % 8) & 1:
            name = xlib.XKeysymToString(xlib.XKeycodeToKeysym(display, code, 0))
            print(f"key {name.decode() if name else code}")
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
    mask = ctypes.c_uint()
    ignored = [ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int(), ctypes.c_int(),
               ctypes.c_int()]
    xlib.XQueryPointer(display, xlib.XDefaultRootWindow(display),
                       *(ctypes.byref(v) for v in ignored), ctypes.byref(mask))
    for button, bit in BUTTON_MASKS.items():
        if mask.value & bit:
            print(f"button {button}")
            xtst.XTestFakeButtonEvent(display, button, 0, 0)
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)


if __name__ == "__main__":
    main()
