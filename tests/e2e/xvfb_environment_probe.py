#!/usr/bin/env python3
"""Prints, as JSON, what a command under tests/e2e/with-xvfb.sh sees: the face fontconfig gives for DejaVu Sans,
whether the user's product text font is in its home, and whether the X server repeats held keys."""

import ctypes
import ctypes.util
import json
import os
import subprocess


class KeyboardState(ctypes.Structure):
    _fields_ = [("key_click_percent", ctypes.c_int), ("bell_percent", ctypes.c_int),
                ("bell_pitch", ctypes.c_uint), ("bell_duration", ctypes.c_uint), ("led_mask", ctypes.c_ulong),
                ("global_auto_repeat", ctypes.c_int), ("auto_repeats", ctypes.c_char * 32)]


def key_autorepeat():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetKeyboardControl.argtypes = [ctypes.c_void_p, ctypes.POINTER(KeyboardState)]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    state = KeyboardState()
    x11.XGetKeyboardControl(display, ctypes.byref(state))
    x11.XCloseDisplay(display)
    return bool(state.global_auto_repeat)


print(json.dumps({
    "dejavu_sans": subprocess.run(["fc-match", "-f", "%{file}", "DejaVu Sans"], capture_output=True, text=True,
                                  timeout=60).stdout,
    "product_text_font": os.path.exists(os.path.join(os.environ["HOME"], ".local/share/Quorvane/.assets/.textv.1")),
    "key_autorepeat": key_autorepeat(),
}))
