#!/usr/bin/env python3
"""The one thing a window manager does that Wine waits for: WM_STATE.

Wine hides a window it thinks managed (one with a caption) only once the
window manager has marked it mapped, and maps it again only once marked
withdrawn; with no window manager it gives up after 2 s each time, with the
program's thread held. This client marks each top-level window NormalState
when it is mapped and WithdrawnState when it is unmapped, as every ICCCM
window manager does, and nothing else: it places, frames, stacks and focuses
nothing. Usage: wm-state.py (on $DISPLAY; runs until killed)."""

import ctypes
import ctypes.util
import sys

MAP_NOTIFY, UNMAP_NOTIFY = 19, 18
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
WITHDRAWN_STATE, NORMAL_STATE = 0, 1
PROP_MODE_REPLACE = 0


class MapEvent(ctypes.Structure):
    """XMapEvent and XUnmapEvent share their first fields; the padding makes it an XEvent."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int), ("padding", ctypes.c_long * 24)]


ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# A window may be gone by the time it is marked: the error is no reason to stop.
ignore_errors = ERROR_HANDLER(lambda display, error: 0)


def main():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    xlib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                     ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_void_p,
                                     ctypes.c_int]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XSetErrorHandler.argtypes = [ERROR_HANDLER]
    xlib.XSetErrorHandler(ignore_errors)

    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("wm-state.py: cannot open the display")
    root = xlib.XDefaultRootWindow(display)
    xlib.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    wm_state = xlib.XInternAtom(display, b"WM_STATE", 0)
    # Ready once the selection is in place: no window mapped after this goes unmarked.
    xlib.XFlush(display)
    print("ready", flush=True)

    event = MapEvent()
    while True:
        xlib.XNextEvent(display, ctypes.byref(event))
        # Each unmap comes twice, the real one and the synthetic one of a
        # withdrawal; either marks it.
        if event.event != root:
            continue
        if event.type == MAP_NOTIFY and not event.override_redirect:
            state = NORMAL_STATE
        elif event.type == UNMAP_NOTIFY:
            state = WITHDRAWN_STATE
        else:
            continue
        data = (ctypes.c_long * 2)(state, 0)  # the state, and no icon window
        xlib.XChangeProperty(display, event.window, wm_state, wm_state, 32, PROP_MODE_REPLACE,
                             data, 2)
        xlib.XFlush(display)


if __name__ == "__main__":
    main()
