"""Reads what the client's view drew, from the X server the Wine checks run on.

Under Wine on a virtual display, an OpenGL child window draws into an X window of its own that Wine
keeps off screen (redirected, under a 1 x 1 parent at -1, -1) and is meant to copy into the
top-level window at each frame; that copy never lands, so the top-level window and the screen stay
one colour. The frames are there all the same: this reads every X window of the view's size and
keeps the one with the most colours.
    capture_view_frames.py WIDTH HEIGHT FILE.ppm
prints "view colours=N window=0x..." (N = 0 when no window of that size exists) and writes the
frame as a binary PPM; exits 0 when a window of that size was read, 1 otherwise."""

import ctypes
import ctypes.util
import sys

ZPIXMAP = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
    ]


def load_x11():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    # A window that goes away while it is read must not end the program.
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    x11.keep_handler = handler_type(lambda display, event: 0)
    x11.XSetErrorHandler.argtypes = [handler_type]
    x11.XSetErrorHandler(x11.keep_handler)
    return x11


def windows_below(x11, display, window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children = ctypes.POINTER(ctypes.c_ulong)()
    count = ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                          ctypes.byref(count)):
        return []
    found = [children[i] for i in range(count.value)]
    if children:
        x11.XFree(children)
    return found + [below for child in found for below in windows_below(x11, display, child)]


def read_frame(x11, display, window, width, height):
    """The window's pixels as (red, green, blue) planes, or None when it cannot be read."""
    image = x11.XGetImage(display, window, 0, 0, width, height, ALL_PLANES, ZPIXMAP)
    if not image:
        return None
    picture = image.contents
    if picture.bits_per_pixel != 32:
        return None
    raw = ctypes.string_at(picture.data, picture.bytes_per_line * height)
    rows = b"".join(raw[row * picture.bytes_per_line:row * picture.bytes_per_line + width * 4]
                    for row in range(height))
    # 32-bit TrueColor on a little-endian server: blue, green, red, unused.
    return rows[2::4], rows[1::4], rows[0::4]


def as_ppm(width, height, planes):
    red, green, blue = planes
    pixels = bytearray(width * height * 3)
    pixels[0::3], pixels[1::3], pixels[2::3] = red, green, blue
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(pixels)


def main(arguments):
    if len(arguments) != 4:
        print("usage: capture_view_frames.py WIDTH HEIGHT FILE.ppm", file=sys.stderr)
        return 2
    width, height, path = int(arguments[1]), int(arguments[2]), arguments[3]
    x11 = load_x11()
    display = x11.XOpenDisplay(None)
    if not display:
        print("view colours=0 window=none (no X display)")
        return 1
    best = None
    for window in windows_below(x11, display, x11.XDefaultRootWindow(display)):
        attributes = XWindowAttributes()
        if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
            continue
        if (attributes.width, attributes.height) != (width, height):
            continue
        frame = read_frame(x11, display, window, width, height)
        if frame is None:
            continue
        colours = len(set(zip(*frame)))
        if best is None or colours > best[0]:
            best = (colours, window, frame)
    if best is None:
        print("view colours=0 window=none")
        return 1
    colours, window, frame = best
    with open(path, "wb") as out:
        out.write(as_ppm(width, height, frame))
    print("view colours=%d window=0x%x" % (colours, window))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
