#!/usr/bin/env python3
"""Tells when a window first shows a given title, as the X server sees it.

    status_title.py TITLE [SECONDS]

Watches the X display in $DISPLAY for top-level windows (SubstructureNotify on the root window)
and their titles (PropertyNotify of _NET_WM_NAME), prints "ready" once it watches, so that the
caller starts the program only then, and when a window's title becomes TITLE prints the time it
saw that change (seconds since the epoch, to the microsecond) and exits 0. Exits 1 when that has
not happened within SECONDS (default 60).

The program's window title carries its status line ("个性头像浏览 - 相册 20001" while the status
line reads "相册 20001"; both are set in the same call), so this is when the status line changed,
read from the X server's events rather than by asking the program: nothing polls, and the
program runs as it would for a user, without the accessibility bridge on. Needs only libX11
(ctypes), no Python packages.
"""

import ctypes
import ctypes.util
import os
import select
import sys
import time

CREATE_NOTIFY = 16
PROPERTY_NOTIFY = 28
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
PROPERTY_CHANGE_MASK = 1 << 22
ANY_PROPERTY_TYPE = 0


class CreateWindowEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong),
                ("window", ctypes.c_ulong)]


class PropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("atom", ctypes.c_ulong), ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("create", CreateWindowEvent),
                ("property", PropertyEvent), ("pad", ctypes.c_long * 24)]


def load_xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XPending.argtypes = [ctypes.c_void_p]
    xlib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    xlib.XConnectionNumber.argtypes = [ctypes.c_void_p]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    # A window that is gone by the time it is asked about is no reason to stop.
    handler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
    xlib.XSetErrorHandler(handler)
    xlib.error_handler = handler  # kept alive as long as the library
    return xlib


def title_of(xlib, display, window, name_atom):
    kind, size = ctypes.c_ulong(), ctypes.c_int()
    count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    status = xlib.XGetWindowProperty(display, window, name_atom, 0, 4096, 0, ANY_PROPERTY_TYPE,
                                     ctypes.byref(kind), ctypes.byref(size), ctypes.byref(count),
                                     ctypes.byref(left), ctypes.byref(data))
    if status != 0 or not data.value:
        return None
    try:
        if size.value != 8:
            return None
        return ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
    finally:
        xlib.XFree(data)


def main():
    if len(sys.argv) not in (2, 3):
        print("usage: status_title.py TITLE [SECONDS]", file=sys.stderr)
        return 2
    title = sys.argv[1]
    deadline = time.monotonic() + (float(sys.argv[2]) if len(sys.argv) == 3 else 60.0)
    xlib = load_xlib()
    display = xlib.XOpenDisplay(None)
    if not display:
        print("status_title.py: cannot open display %r" % os.environ.get("DISPLAY"),
              file=sys.stderr)
        return 1
    name_atom = xlib.XInternAtom(display, b"_NET_WM_NAME", 0)
    xlib.XSelectInput(display, xlib.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    xlib.XSync(display, 0)
    print("ready", flush=True)
    connection = xlib.XConnectionNumber(display)
    event = Event()
    while True:
        while xlib.XPending(display):
            xlib.XNextEvent(display, ctypes.byref(event))
            # The time is taken once the title has been read, so that it is never before the
            # change even when a later change was read at an earlier change's event.
            if event.type == CREATE_NOTIFY:
                # Its title may have been set before this selection took: read it once now.
                window = event.create.window
                xlib.XSelectInput(display, window, PROPERTY_CHANGE_MASK)
                if title_of(xlib, display, window, name_atom) == title:
                    print("%.6f" % time.time(), flush=True)
                    return 0
            elif event.type == PROPERTY_NOTIFY and event.property.atom == name_atom:
                if title_of(xlib, display, event.property.window, name_atom) == title:
                    print("%.6f" % time.time(), flush=True)
                    return 0
        left = deadline - time.monotonic()
        if left <= 0:
            print("status_title.py: no window titled %r" % title, file=sys.stderr)
            return 1
        select.select([connection], [], [], left)


if __name__ == "__main__":
    sys.exit(main())
