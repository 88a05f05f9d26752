#!/usr/bin/env python3
"""How long a program takes from its start to its first window being mapped and to the
first drawing into it, as the X server sees them (MapNotify on the root window; the
Damage extension's first report on that window), through libX11 and libXdamage alone.
Run on a display of its own with no window manager (Xvfb), so the program's window is a
child of the root. Prints one JSON line: {"mapped": MS, "painted": MS, "rss": MB}; the
program is ended once it painted.

    window_timing.py COMMAND [ARG ...]"""
import ctypes
import ctypes.util
import json
import os
import select
import signal
import subprocess
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library('X11'))
damage = ctypes.CDLL(ctypes.util.find_library('Xdamage'))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
damage.XDamageCreate.restype = ctypes.c_ulong
damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

SUBSTRUCTURE_NOTIFY = 1 << 19
MAP_NOTIFY = 19
REPORT_NON_EMPTY = 3


class Event(ctypes.Union):
    _fields_ = [('type', ctypes.c_int), ('pad', ctypes.c_long * 24)]


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit('no X display')
    base, error = ctypes.c_int(), ctypes.c_int()
    if not damage.XDamageQueryExtension(display, ctypes.byref(base), ctypes.byref(error)):
        sys.exit('no Damage extension')
    root = x11.XDefaultRootWindow(display)
    x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY)
    x11.XSync(display, 0)
    fd = x11.XConnectionNumber(display)

    start = time.perf_counter()
    child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    mapped = painted = None
    window = None
    event = Event()
    words = ctypes.cast(ctypes.byref(event), ctypes.POINTER(ctypes.c_ulong))
    deadline = start + 60
    while painted is None and time.perf_counter() < deadline and child.poll() is None:
        if not x11.XPending(display):
            select.select([fd], [], [], 0.05)
            continue
        x11.XNextEvent(display, ctypes.byref(event))
        now = time.perf_counter()
        # MapNotify: type, serial, send_event, display, event, window, override_redirect.
        if event.type == MAP_NOTIFY and window is None and not ctypes.cast(
                ctypes.byref(event, 48), ctypes.POINTER(ctypes.c_int))[0]:
            window = words[5]
            mapped = now
            damage.XDamageCreate(display, window, REPORT_NON_EMPTY)
            x11.XFlush(display)
        # DamageNotify: type, serial, send_event, display, drawable, …
        elif event.type == base.value and window is not None and words[4] == window:
            painted = now
    rss = 0
    if child.poll() is None:
        child.send_signal(signal.SIGTERM)
    _, _, usage = os.wait4(child.pid, 0)
    rss = usage.ru_maxrss / 1024
    ms = lambda t: None if t is None else round((t - start) * 1000, 1)
    print(json.dumps({'mapped': ms(mapped), 'painted': ms(painted), 'rss': round(rss)}))


if __name__ == '__main__':
    main()
