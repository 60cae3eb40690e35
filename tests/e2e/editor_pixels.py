#!/usr/bin/env python3
"""Grabs the editor from an X display and checks pixels at the rectangles the editor's layout
gives for its default size (920 x 738 stand-alone, 920 x 758 plug-in).

  editor_pixels.py standalone DISPLAY "X Y W H" PRESET OUT.png   (geometry of the app's top-level window)
  editor_pixels.py plugin DISPLAY "X Y W H" OUT.png              (geometry of the editor's own window)
"""
import sys

from PIL import ImageGrab

WIDTH = 920


def preset_button(i):
    # Five to a row in the presets panel (10, 64, 900, 76): 137 px wide, 8 px apart.
    return (100 + (i % 5) * 145, 74 + (i // 5) * 30, 137, 26)


KEYBOARD_A = (22, 178, 421, 98)
TRANSPORT = (508, 16, 76, 26)
TEMPO_SOURCE = (510, 16, 140, 26)
ROUTING_HELP = (12, 736, 240, 18)


def pixels(image, rect):
    x, y, w, h = rect
    return [image.getpixel((i, j))[:3] for j in range(y, y + h) for i in range(x, x + w)]


def luminance(image, rect):
    p = pixels(image, rect)
    return sum(0.3 * r + 0.59 * g + 0.11 * b for r, g, b in p) / len(p)


def count(image, rect, test):
    return sum(1 for c in pixels(image, rect) if test(*c))


def distinct(image, rect):
    return len(set(pixels(image, rect)))


failures = []


def expect(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def grab(display, x, y, w, h, out):
    image = ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=display).convert("RGB")
    image.save(out)
    return image


def standalone(display, geometry, preset, out):
    x, y, w, h = map(int, geometry.split())
    # The window draws its own title bar and border: the client area is centred horizontally
    # and sits on the bottom border.
    border = (w - WIDTH) // 2
    top = h - 738 - border
    expect(border >= 0 and top > 0 and w == WIDTH + 2 * border,
           f"window {w} x {h} holds a 920 x 738 client area (border {border}, title bar {top})")
    if failures:
        return
    image = grab(display, x + border, y + top, WIDTH, 738, out)

    lit = luminance(image, preset_button(preset))
    others = max(luminance(image, preset_button(i)) for i in range(10) if i != preset)
    expect(lit > others + 60, f"preset button {preset} is lit ({lit:.0f} against at most {others:.0f})")

    purple = count(image, KEYBOARD_A, lambda r, g, b: b > g + 80 and r > g + 20)
    expect(purple > 1500, f"scale A shows lit keys ({purple} px of its accent)")

    green = count(image, TRANSPORT, lambda r, g, b: g > r + 60 and g > b + 30)
    expect(green > 300, f"the transport key is lit for playing ({green} px)")


def plugin(display, geometry, out):
    x, y, w, h = map(int, geometry.split())
    expect((w, h) == (WIDTH, 758), f"the editor's window is {w} x {h}")
    if failures:
        return
    image = grab(display, x, y, w, h, out)

    expect(distinct(image, TEMPO_SOURCE) > 20, "the tempo-source selector is drawn")
    ink = count(image, ROUTING_HELP, lambda r, g, b: r > 80 and b > 100)
    expect(ink > 60, f"the routing-help link is drawn ({ink} px of text)")


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "standalone":
        standalone(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5])
    elif mode == "plugin":
        plugin(sys.argv[2], sys.argv[3], sys.argv[4])
    else:
        sys.exit(f"unknown mode {mode}")
    sys.exit(1 if failures else 0)
