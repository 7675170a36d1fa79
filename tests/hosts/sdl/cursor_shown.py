#!/usr/bin/env python3
"""Says whether the X server shows a mouse cursor where the pointer is: "shown" when the cursor's image
(read by XFixes) has a pixel that is not wholly transparent, "hidden" when it has none."""
import ctypes
import ctypes.util
import sys


class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def main():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    xfixes = ctypes.CDLL(ctypes.util.find_library("Xfixes"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cursor_shown: no X display")
    image = xfixes.XFixesGetCursorImage(display)
    if not image:
        sys.exit("cursor_shown: XFixes gives no cursor image")
    c = image.contents
    shown = any(c.pixels[i] >> 24 for i in range(c.width * c.height))
    print("shown" if shown else "hidden")


main()
