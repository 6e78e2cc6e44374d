#!/usr/bin/env python3
"""Draws the program's icon set as SVG files and writes the resource list.

Every icon is drawn on a 32 x 32 grid from a few shared shapes and one palette,
so that the set looks like one family. Outlines are 2 units wide and sit on odd
coordinates, fills on even ones: at 16 and 32 pixels every edge falls on a
pixel boundary and the icons stay sharp.

Run it after changing a drawing; it rewrites the .svg files beside it and
Icons.qrc. File names are the icon ids in lower case, so that the icons
manager finds an id whatever its letter case.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

INK = "#2b3a4a"
BLUE = "#3a78c2"
BLUE_L = "#d3e3f6"
GREEN = "#2e9b4f"
GREEN_L = "#d4efdc"
RED = "#d13b3b"
RED_L = "#f8d8d8"
AMBER = "#e6a119"
AMBER_L = "#fcebc4"
GREY = "#7f8c99"
GREY_L = "#e8ecf0"
WHITE = "#ffffff"
ORANGE = "#e9743a"


def svg(*parts):
    body = "\n  ".join(p for p in parts if p)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n  '
            + body + "\n</svg>\n")


def rect(x, y, w, h, fill, stroke=INK, r=2, sw=2):
    s = f'stroke="{stroke}" stroke-width="{sw}"' if stroke else 'stroke="none"'
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{fill}" {s}/>'


def line(x1, y1, x2, y2, color=INK, sw=2, cap="round"):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{color}" stroke-width="{sw}" '
            f'stroke-linecap="{cap}"/>')


def path(d, fill="none", stroke=INK, sw=2, join="round"):
    s = f'stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="{join}" stroke-linecap="round"' if stroke else 'stroke="none"'
    return f'<path d="{d}" fill="{fill}" {s}/>'


def circle(cx, cy, r, fill, stroke=INK, sw=2):
    s = f'stroke="{stroke}" stroke-width="{sw}"' if stroke else 'stroke="none"'
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{fill}" {s}/>'


# ---- badges (bottom right corner, 14 x 14, drawn over a glyph) -------------

def badge_plus(color=GREEN):
    return circle(24, 24, 7, color, WHITE, 2) + line(24, 20, 24, 28, WHITE) + line(20, 24, 28, 24, WHITE)


def badge_minus(color=RED):
    return circle(24, 24, 7, color, WHITE, 2) + line(20, 24, 28, 24, WHITE)


def badge_cross(color=RED):
    return circle(24, 24, 7, color, WHITE, 2) + line(21, 21, 27, 27, WHITE) + line(27, 21, 21, 27, WHITE)


def badge_check(color=GREEN):
    return circle(24, 24, 7, color, WHITE, 2) + path("M20.5 24.5 L23 27 L27.5 21.5", stroke=WHITE)


def badge_arrow_down(color=BLUE):
    return circle(24, 24, 7, color, WHITE, 2) + path("M24 19.5 V28 M20.5 24.5 L24 28 L27.5 24.5", stroke=WHITE)


def badge_arrow_up(color=GREEN):
    return circle(24, 24, 7, color, WHITE, 2) + path("M24 28.5 V20 M20.5 23.5 L24 20 L27.5 23.5", stroke=WHITE)


def badge_arrow_right(color=BLUE):
    return circle(24, 24, 7, color, WHITE, 2) + path("M19.5 24 H28 M24.5 20.5 L28 24 L24.5 27.5", stroke=WHITE)


def badge_star(color=AMBER):
    return circle(24, 24, 7, color, WHITE, 2) + path(
        "M24 19.5 L25.4 22.6 L28.6 22.9 L26.2 25 L26.9 28.2 L24 26.5 L21.1 28.2 L21.8 25 L19.4 22.9 L22.6 22.6 Z",
        fill=WHITE, stroke=None)


def badge_lightning(color=AMBER):
    return circle(24, 24, 7, color, WHITE, 2) + path("M25 19.5 L21.5 24.5 H24.5 L23 28.5 L27 23 H24 Z", fill=WHITE, stroke=None)


def badge_lock(color=GREY):
    return (circle(24, 24, 7, color, WHITE, 2) + rect(20.5, 23, 7, 5, WHITE, None, 1)
            + path("M22 23 V21.5 A2 2 0 0 1 26 21.5 V23", stroke=WHITE, sw=1.5))


def badge_question(color=BLUE):
    return circle(24, 24, 7, color, WHITE, 2) + path("M21.8 22 A2.3 2.3 0 1 1 24.8 24.2 Q24 24.6 24 25.6", stroke=WHITE) + circle(24, 28, 1.1, WHITE, None)


def badge_search(color=BLUE):
    return circle(24, 24, 7, color, WHITE, 2) + circle(23, 23, 2.6, "none", WHITE, 1.8) + line(25, 25, 27.5, 27.5, WHITE, 1.8)


# ---- glyphs (full 32 x 32) -------------------------------------------------

def doc(fill=WHITE, lines=True):
    g = path("M7 3 H19 L25 9 V29 H7 Z", fill=fill) + path("M19 3 V9 H25", fill=GREY_L)
    if lines:
        g += line(11, 14, 21, 14, GREY) + line(11, 18, 21, 18, GREY) + line(11, 22, 17, 22, GREY)
    return g


def folder(fill=AMBER_L, open_=False):
    g = path("M3 7 H12 L15 10 H27 V26 H3 Z", fill=fill)
    if open_:
        g += path("M3 26 L7 15 H30 L26 26 Z", fill=AMBER)
    else:
        g += line(3, 13, 27, 13, INK)
    return g


def floppy(color=BLUE):
    return (path("M5 5 H23 L27 9 V27 H5 Z", fill=color) + rect(9, 5, 12, 8, WHITE, INK, 0)
            + line(17, 7, 17, 11, INK) + rect(9, 17, 14, 10, WHITE, INK, 0))


def device_box(fill=GREY_L, led=GREEN):
    return (rect(5, 5, 22, 22, fill) + rect(9, 9, 14, 6, WHITE, INK, 1) + circle(11, 21, 2, led, None)
            + line(15, 21, 23, 21, GREY))


def chip(fill=BLUE_L):
    g = rect(9, 9, 14, 14, fill)
    for p in (13, 19):
        g += line(p, 3, p, 9) + line(p, 23, p, 29) + line(3, p, 9, p) + line(23, p, 29, p)
    return g


def module_box(fill=BLUE_L):
    g = rect(3, 7, 26, 18, fill) + rect(7, 11, 8, 6, WHITE, INK, 1)
    for x in (7, 11, 15, 19, 23):
        g += line(x, 25, x, 29, INK)
    return g


def person(fill=BLUE, head=BLUE_L, dx=0, scale=1.0):
    return (circle(16 + dx, 10, 5, head) + path(f"M{6+dx} 28 V25 A7 7 0 0 1 {13+dx} 18 H{19+dx} A7 7 0 0 1 {26+dx} 25 V28 Z", fill=fill))


def clock(fill=WHITE, ring=BLUE):
    return circle(16, 16, 12, fill, ring, 3) + path("M16 9 V16 L21 19", stroke=INK)


def circ_arrow(color=GREEN, ccw=False):
    if ccw:
        return path("M8 9 A11 11 0 1 0 16 5", stroke=color, sw=3) + path("M8 3 V10 H15", stroke=color, sw=3)
    return path("M24 9 A11 11 0 1 1 16 5", stroke=color, sw=3) + path("M24 3 V10 H17", stroke=color, sw=3)


def arrow_down(color=BLUE, x=16):
    return path(f"M{x} 3 V23 M{x-8} 15 L{x} 23 L{x+8} 15", stroke=color, sw=4)


def arrow_up(color=GREEN, x=16):
    return path(f"M{x} 29 V9 M{x-8} 17 L{x} 9 L{x+8} 17", stroke=color, sw=4)


def calendar(fill=WHITE):
    g = rect(4, 6, 24, 22, fill) + path("M4 8 A2 2 0 0 1 6 6 H26 A2 2 0 0 1 28 8 V13 H4 Z", fill=RED, stroke=INK)
    g += line(10, 3, 10, 9) + line(22, 3, 22, 9)
    for x in (9, 16, 23):
        for y in (18, 23):
            g += rect(x - 1.5, y - 1.5, 3, 3, GREY, None, 0)
    return g


def book(fill=BLUE, page=WHITE):
    return path("M5 5 A2 2 0 0 1 7 3 H26 V25 H7 A2 2 0 0 0 5 27 Z", fill=fill) + path("M5 27 A2 2 0 0 1 7 25 H26 V29 H7 A2 2 0 0 1 5 27 Z", fill=page)


def table(highlight_col=None):
    g = rect(3, 5, 26, 22, WHITE, INK, 1)
    if highlight_col is not None:
        g += rect(3 + highlight_col * 9 - (1 if highlight_col else 0), 5, 9, 22, AMBER_L, None, 0)
    g += path("M3 7 A2 2 0 0 1 5 5 H27 A2 2 0 0 1 29 7 V11 H3 Z", fill=BLUE, stroke=None)
    g += rect(3, 5, 26, 22, "none", INK, 1)
    g += line(3, 11, 29, 11, INK, 2, "butt") + line(3, 17, 29, 17, GREY, 2, "butt") + line(3, 22, 29, 22, GREY, 2, "butt")
    g += line(12, 11, 12, 27, GREY, 2, "butt") + line(20, 11, 20, 27, GREY, 2, "butt")
    return g


def bell(fill=AMBER):
    return path("M16 4 A8 8 0 0 1 24 12 V19 L27 23 H5 L8 19 V12 A8 8 0 0 1 16 4 Z", fill=fill) + path("M13 25 A3 3 0 0 0 19 25", stroke=INK)


def phone_handset(color=GREEN):
    return path("M9 4 L13 9 L10.5 12 Q13 18 20 21.5 L23 19 L28 23 L25 28 Q12 27 4 9 Z", fill=color)


def mobile(fill=GREY_L):
    return rect(9, 3, 14, 26, fill) + rect(12, 7, 8, 13, BLUE_L, INK, 0) + circle(16, 24.5, 1.5, INK, None)


def antenna_waves(color=BLUE):
    return (path("M10 9 A8 8 0 0 0 10 21", stroke=color) + path("M22 9 A8 8 0 0 1 22 21", stroke=color)
            + path("M6 5 A13 13 0 0 0 6 25", stroke=color) + path("M26 5 A13 13 0 0 1 26 25", stroke=color)
            + circle(16, 15, 3, color, None))


def tower(color=BLUE):
    return (path("M16 14 L11 29 M16 14 L21 29 M13 23 H19", stroke=INK)
            + rimmed_waves(("M10 7 A8 8 0 0 0 10 17", "M22 7 A8 8 0 0 1 22 17"), (16, 12, 2.5), color, 2))


def gear(fill=GREY_L):
    import math
    pts = []
    for i in range(16):
        a = math.pi * 2 * i / 16 - math.pi / 2
        r = 13 if (i % 2 == 0) else 10
        # flatten teeth: two points per tooth corner
        pts.append((16 + r * math.cos(a - 0.12), 16 + r * math.sin(a - 0.12)))
        pts.append((16 + r * math.cos(a + 0.12), 16 + r * math.sin(a + 0.12)))
    d = "M" + " L".join(f"{x:.1f} {y:.1f}" for x, y in pts) + " Z"
    return path(d, fill=fill) + circle(16, 16, 4, WHITE)


def shield(fill=BLUE):
    return path("M16 3 L27 7 V15 Q27 24 16 29 Q5 24 5 15 V7 Z", fill=fill)


def key_shape(color=AMBER):
    return circle(10, 16, 6, color) + circle(10, 16, 2, WHITE, None) + path("M16 16 H29 M25 16 V21 M21 16 V20", stroke=INK, sw=3)


def eye(color=BLUE):
    return path("M3 16 Q16 4 29 16 Q16 28 3 16 Z", fill=WHITE) + circle(16, 16, 5, color) + circle(16, 16, 2, INK, None)


def funnel(fill=BLUE_L):
    return path("M4 5 H28 L19 16 V27 L13 23 V16 Z", fill=fill)


def magnifier(color=BLUE):
    return circle(13, 13, 9, BLUE_L, INK, 2) + line(20, 20, 28, 28, INK, 4)


def envelope(fill=WHITE):
    return rect(3, 7, 26, 18, fill) + path("M4 8 L16 18 L28 8", stroke=INK)


def picture():
    return (rect(3, 5, 26, 22, BLUE_L) + path("M5 25 L12 15 L18 22 L22 18 L27 25 Z", fill=GREEN, stroke=None)
            + circle(22, 11, 3, AMBER, None))


def keycap(x=5, y=7, w=22, h=18, label_d=None):
    g = rect(x, y, w, h, WHITE) + line(x + 2, y + h - 4, x + w - 2, y + h - 4, GREY_L, 2, "butt")
    if label_d:
        g += path(label_d, stroke=INK)
    return g


def battery(level, color):
    g = rect(3, 9, 23, 14, WHITE) + rect(26, 13, 3, 6, INK, None, 1)
    if level:
        g += rect(6, 12, 17 * level / 3.0, 8, color, None, 1)
    return g


def circle_badge_full(color, inner):
    return circle(16, 16, 13, color, None) + inner


def triangle(color, mark=WHITE):
    return (path("M16 3 L30 28 H2 Z", fill=color, stroke=INK)
            + line(16, 11, 16, 19, mark, 3) + circle(16, 23.5, 1.8, mark, None))


def signal_bars(n, color):
    # Plain filled bars on even coordinates: sharp at 16 pixels as at 32.
    g = ""
    for i in range(4):
        h = 8 + i * 6
        x = 2 + i * 8
        g += rect(x, 28 - h, 6, h, color if i < n else "#b8c2cc", None, 0)
    return g + line(0, 29, 32, 29, INK, 2, "butt")


def text_lines(align):
    g = ""
    widths = [22, 14, 22, 14]
    for i, w in enumerate(widths):
        y = 7 + i * 6
        if align == "left":
            x1 = 5
        elif align == "right":
            x1 = 27 - w
        else:
            x1 = 16 - w / 2
        g += line(x1, y, x1 + w, y, INK, 3)
    return g


def letter_b():
    return path("M9 5 H17 A5 5 0 0 1 17 15 H9 Z M9 15 H18 A6 6 0 0 1 18 27 H9 Z", fill="none", stroke=INK, sw=4)


def letter_i():
    return path("M13 5 H23 M9 27 H19 M18 5 L14 27", stroke=INK, sw=3)


def letter_u():
    return path("M9 4 V15 A7 7 0 0 0 23 15 V4", stroke=INK, sw=3.5) + line(7, 28, 25, 28, INK, 2.5)


def letter_a(y_bottom=23):
    return path(f"M6 {y_bottom} L13 4 H15 L22 {y_bottom} M9 {y_bottom - 7} H19", stroke=INK, sw=3)


def zones_plan(fill=GREEN_L):
    return (rect(3, 3, 26, 26, WHITE) + rect(5, 5, 10, 10, fill, None, 0) + rect(17, 17, 10, 10, AMBER_L, None, 0)
            + line(16, 3, 16, 29, INK) + line(3, 16, 29, 16, INK) + rect(3, 3, 26, 26, "none"))


def groups_glyph():
    return (rect(3, 3, 12, 12, BLUE_L) + rect(17, 3, 12, 12, GREEN_L) + rect(3, 17, 12, 12, AMBER_L)
            + rect(17, 17, 12, 12, GREY_L))


def sensor_pir(fill=WHITE):
    return (path("M7 5 H25 V15 A9 9 0 0 1 7 15 Z", fill=fill) + path("M11 15 A5 5 0 0 0 21 15 Z", fill=RED_L)
            + path("M10 26 Q16 30 22 26", stroke=BLUE) + line(9, 9, 23, 9, GREY))


def key_fob(fill=GREY_L):
    return (path("M10 8 A6 6 0 0 1 22 8 V24 A6 6 0 0 1 10 24 Z", fill=fill) + circle(16, 12, 2.5, RED, None)
            + circle(16, 19, 2.5, GREEN, None) + circle(16, 3, 2, "none", INK, 1.5))


def keypad(fill=GREY_L):
    g = rect(5, 3, 22, 26, fill) + rect(8, 6, 16, 5, BLUE_L, INK, 0)
    for r in range(3):
        for c in range(3):
            g += rect(8 + c * 6, 14 + r * 5, 4, 3, INK, None, 0.5)
    return g


def relay_switch():
    return path("M3 22 H11 L21 13 M21 22 H29", stroke=INK) + circle(11, 22, 2, WHITE, INK, 1.5) + circle(21, 22, 2, WHITE, INK, 1.5)


def transistor():
    return (circle(17, 16, 11, WHITE) + line(3, 16, 13, 16) + line(13, 9, 13, 23, INK, 3)
            + path("M13 12 L21 6 M13 20 L21 26", stroke=INK) + path("M17 24.5 L21 26 L19.5 21.5", stroke=INK))


def ethernet_jack(fill=WHITE):
    return (path("M5 7 H27 V22 H21 V26 H11 V22 H5 Z", fill=fill) + line(10, 11, 10, 15, AMBER) + line(14, 11, 14, 15, AMBER)
            + line(18, 11, 18, 15, AMBER) + line(22, 11, 22, 15, AMBER))


def rimmed_waves(arcs, dot, color, sw):
    # Bare blue arcs vanish on a selected row's blue: a white rim under them
    # keeps the glyph on any background, as the outlined glyphs are.
    cx, cy, r = dot
    rim = "".join(path(d, stroke=WHITE, sw=sw + 2) for d in arcs) + circle(cx, cy, r + 1, WHITE, None)
    return rim + "".join(path(d, stroke=color, sw=sw) for d in arcs) + circle(cx, cy, r, color, None)


def wifi(color=BLUE):
    return rimmed_waves(("M4 12 A17 17 0 0 1 28 12", "M8.5 17 A11 11 0 0 1 23.5 17", "M12.5 21.5 A5 5 0 0 1 19.5 21.5"),
                        (16, 26, 2.2), color, 3)


def plug_left(color):
    return path("M3 16 H8", stroke=INK, sw=3) + rect(8, 10, 8, 12, color, INK, 2) + line(16, 13, 20, 13, INK) + line(16, 19, 20, 19, INK)


def plug_right(color, dx=0):
    return rect(20 + dx, 10, 8, 12, color, INK, 2) + path(f"M{28+dx} 16 H{31+dx}", stroke=INK, sw=3)


def power_symbol(color):
    return path("M10 9 A9 9 0 1 0 22 9", stroke=color, sw=3) + line(16, 4, 16, 15, color, 3)


def octagon(color):
    return path("M11 3 H21 L29 11 V21 L21 29 H11 L3 21 V11 Z", fill=color) + rect(11, 11, 10, 10, WHITE, None, 1)


def bar_chart():
    return (rect(5, 17, 5, 10, BLUE, INK, 0, 1) + rect(13, 9, 5, 18, GREEN, INK, 0, 1) + rect(21, 13, 5, 14, AMBER, INK, 0, 1)
            + line(3, 28, 29, 28, INK))


def cloud(fill=BLUE_L):
    return path("M9 24 A6 6 0 0 1 9 12 A8 8 0 0 1 24 11 A6.5 6.5 0 0 1 24 24 Z", fill=fill)


def journal(fill=WHITE):
    g = rect(6, 3, 21, 26, fill) + line(6, 3, 6, 29, BLUE, 4)
    for y in (9, 14, 19, 24):
        g += circle(11, y, 1.3, GREY, None) + line(14, y, 23, y, GREY)
    return g


def list_glyph():
    g = ""
    for y in (8, 16, 24):
        g += rect(4, y - 2.5, 5, 5, BLUE, None, 1) + line(12, y, 28, y, INK)
    return g


def id_card(fill=WHITE):
    return (rect(3, 7, 26, 18, fill) + circle(11, 14, 3, BLUE_L, INK, 1.5) + path("M6 22 A5 4 0 0 1 16 22", stroke=INK, sw=1.5)
            + line(19, 13, 25, 13, GREY) + line(19, 18, 25, 18, GREY))


def link_chain(color=BLUE):
    return (rect(3, 11, 14, 10, "none", color, 5, 3) + rect(15, 11, 14, 10, "none", INK, 5, 3))


def pin_glyph():
    return (path("M12 4 H20 L19 12 L23 17 H9 L13 12 Z", fill=RED) + line(16, 17, 16, 29, INK))


def trash():
    return (path("M7 9 H25 L23 29 H9 Z", fill=GREY_L) + line(4, 8, 28, 8) + path("M12 8 V4 H20 V8", stroke=INK)
            + line(13, 13, 13, 25, GREY) + line(19, 13, 19, 25, GREY))


def big_check(color=GREEN):
    return path("M4 17 L12 25 L28 7", stroke=color, sw=5)


def big_cross(color=RED):
    return path("M6 6 L26 26 M26 6 L6 26", stroke=color, sw=5)


def big_plus(color=GREEN):
    return path("M16 4 V28 M4 16 H28", stroke=color, sw=5)


def big_minus(color=RED):
    return path("M4 16 H28", stroke=color, sw=5)


def tag(fill=AMBER_L):
    return path("M3 5 H15 L29 19 L19 29 L5 15 Z", fill=fill) + circle(9.5, 10.5, 2, WHITE)


def field_glyph():
    return rect(3, 9, 26, 14, WHITE) + line(8, 13, 8, 19, INK) + line(11, 16, 22, 16, GREY)


def modified_overlay():
    # A small orange pencil in the lower left corner; the rest stays transparent
    # so that it can be drawn over any class icon.
    return (path("M3 29 L4 24 L14 14 L18 18 L8 28 Z", fill=ORANGE, stroke=WHITE, sw=1.5)
            + path("M3 29 L4 24 L8 28 Z", fill=INK, stroke=None))


ICONS = {
    # actions of the main form and of device panes
    "Vek.Hardware.Presentation.Action.New": doc() + badge_plus(),
    "Vek.Hardware.Presentation.Action.Open": folder(open_=True),
    "Vek.Hardware.Presentation.Action.Save": floppy(),
    "Vek.Hardware.Presentation.Action.Connect": plug_left(GREEN_L) + plug_right(GREEN_L, -4) + line(14, 16, 18, 16, GREEN, 3),
    "Vek.Hardware.Presentation.Action.Disconnect": plug_left(RED_L) + plug_right(RED_L, 2) + line(17, 25, 25, 7, RED, 2),
    "Vek.Hardware.Presentation.Action.Read": device_box() + badge_arrow_down(),
    "Vek.Hardware.Presentation.Action.Write": device_box() + badge_arrow_up(),
    "Vek.Hardware.Presentation.Action.ReadLog": journal() + badge_arrow_down(),
    "Vek.Hardware.Presentation.Action.RegisterExpansions": module_box() + badge_search(),
    "Vek.Hardware.Presentation.Action.Stop": octagon(RED),
    "Vek.Hardware.Presentation.Action.FactorySettings": gear() + badge_arrow_down(AMBER),
    "Vek.Hardware.Presentation.Action.SetTime": clock(),
    "Vek.Hardware.Presentation.Action.Restart": circ_arrow(GREEN),
    "Vek.Hardware.Presentation.Action.Download.Debug": chip(GREY_L) + badge_arrow_down(GREY),
    "Vek.Hardware.Presentation.Action.Export": doc() + badge_arrow_right(),
    "Vek.Hardware.Presentation.Action.UploadFirmware": chip() + badge_arrow_up(),
    "Vek.Hardware.Presentation.Action.CallStatistics": bar_chart(),
    "Vek.Hardware.Presentation.Action.Remote.Download": cloud() + badge_arrow_down(),
    "Vek.Hardware.Presentation.Action.Remote.Upload": cloud() + badge_arrow_up(),
    # form tools
    "Vek.Hardware.Presentation.Forms.Account": id_card(),
    "Vek.Hardware.Presentation.Forms.Action.Arm": shield() + badge_lock(GREEN),
    "Vek.Hardware.Presentation.Forms.Action.DeviceDownload": device_box() + badge_arrow_down(),
    "Vek.Hardware.Presentation.Forms.Action.DeviceUpload": device_box() + badge_arrow_up(),
    "Vek.Hardware.Presentation.Forms.Action.Query": device_box() + badge_question(),
    "Vek.Hardware.Presentation.Forms.Action.Save": floppy(GREEN),
    "Vek.Hardware.Presentation.Forms.Action.UploadFirmware": chip() + badge_arrow_up(),
    "Vek.Hardware.Presentation.Forms.Events": journal(),
    # classes and tree folders of the device model
    "Vek.Hardware.Presentation.Common.Accounts": rect(7, 3, 22, 16, GREY_L) + id_card(),
    "Vek.Hardware.Presentation.Common.Bell": bell(),
    "Vek.Hardware.Presentation.Common.Ethernet": ethernet_jack(),
    "Vek.Hardware.Presentation.Common.Gprs": mobile() + badge_arrow_up(BLUE),
    "Vek.Hardware.Presentation.Common.Groups": groups_glyph(),
    "Vek.Hardware.Presentation.Common.Gsm": mobile(),
    "Vek.Hardware.Presentation.Common.Line": phone_handset(),
    "Vek.Hardware.Presentation.Common.Modules": module_box(),
    "Vek.Hardware.Presentation.Common.ModuleEthernet": module_box(GREY_L) + badge_arrow_right(AMBER),
    "Vek.Hardware.Presentation.Common.ModuleGsmGprs": module_box(GREY_L) + badge_lightning(BLUE),
    "Vek.Hardware.Presentation.Common.ModuleKeyboards": keypad(),
    "Vek.Hardware.Presentation.Common.ModuleRelayOutputs": rect(3, 7, 26, 20, GREY_L) + relay_switch(),
    "Vek.Hardware.Presentation.Common.ModuleTransistorOutputs": transistor(),
    "Vek.Hardware.Presentation.Common.ModuleWiredZones": module_box(GREEN_L),
    "Vek.Hardware.Presentation.Common.ModuleWirelessZones": antenna_waves(GREEN),
    "Vek.Hardware.Presentation.Common.Outputs": rect(3, 7, 16, 18, GREY_L) + path("M12 16 H28 M22 10 L28 16 L22 22", stroke=GREEN, sw=3),
    "Vek.Hardware.Presentation.Common.PhoneNumbers": book(GREEN) + path("M10 8 L12 11 L11 12.5 Q12.5 15.5 15.5 17 L17 16 L20 18 L18.5 21 Q11.5 20 8.5 9.5 Z", fill=WHITE, stroke=None),
    "Vek.Hardware.Presentation.Common.RemoteControlKey": circle(16, 16, 12, GREY_L) + circle(16, 16, 7, RED),
    "Vek.Hardware.Presentation.Common.RemoteControls": key_fob(),
    "Vek.Hardware.Presentation.Common.Schedule": calendar(),
    "Vek.Hardware.Presentation.Common.ScheduleHoliday": calendar() + badge_star(),
    "Vek.Hardware.Presentation.Common.Sensors": sensor_pir(),
    "Vek.Hardware.Presentation.Common.Settings": gear(),
    "Vek.Hardware.Presentation.Common.States": rect(3, 5, 26, 22, WHITE) + path("M5 17 H10 L13 10 L18 23 L21 15 H27", stroke=GREEN),
    "Vek.Hardware.Presentation.Common.Users": person(GREY, GREY_L, 5) + person(),
    "Vek.Hardware.Presentation.Common.Wifi": wifi(),
    "Vek.Hardware.Presentation.Common.Zones": zones_plan(),
    "Vek.Hardware.Application.Device": device_box(),
    "Vek.Hardware.Application.Communicator": tower(),
    # states
    "Vek.Hardware.Application.State.Supervision": eye(),
    "Vek.Hardware.Application.State.Disabled": circle(16, 16, 12, GREY_L, GREY, 3) + line(8, 24, 24, 8, GREY, 3),
    "Vek.Hardware.Application.State.Unknown": circle_badge_full(GREY, path("M11.5 12 A4.5 4.5 0 1 1 17.5 16.3 Q16 17 16 19", stroke=WHITE, sw=3) + circle(16, 23.5, 1.8, WHITE, None)),
    "Vek.Hardware.Application.State.Normal": circle_badge_full(GREEN, path("M9 16.5 L14 21.5 L23 11", stroke=WHITE, sw=3.5)),
    "Vek.Hardware.Application.State.BatteryHigh": battery(3, GREEN),
    "Vek.Hardware.Application.State.BatteryLow": battery(1, AMBER),
    "Vek.Hardware.Application.State.BatteryCritical": battery(0, RED) + line(14.5, 12, 14.5, 17, RED, 3) + circle(14.5, 20, 1.5, RED, None),
    "Vek.Hardware.Application.State.PasswordRequired": key_shape(),
    "Vek.Hardware.Application.State.CommunicationTrouble": path("M3 16 H11 M21 16 H29", stroke=INK, sw=3) + path("M11 10 L14 22 M21 10 L18 22", stroke=AMBER, sw=3),
    "Vek.Hardware.Application.State.ButtonPressed": circle(16, 16, 13, GREY_L) + circle(16, 16, 8, RED) + circle(16, 16, 3, RED_L, None),
    "Vek.Hardware.Application.State.InputShort": path("M3 16 H9 M23 16 H29", stroke=INK, sw=2) + path("M9 16 L12 9 L16 23 L20 9 L23 16", stroke=RED, sw=3),
    "Vek.Hardware.Application.State.InputBreak": path("M3 16 H12 L14 11 M29 16 H20 L18 21", stroke=RED, sw=3),
    "Vek.Hardware.Application.State.InputDoubleResistance": rect(3, 7, 11, 8, WHITE, RED, 1) + rect(18, 17, 11, 8, WHITE, RED, 1) + path("M14 11 H23 V17 M3 21 H18", stroke=INK),
    "Vek.Hardware.Application.State.Trouble": triangle(AMBER),
    "Vek.Hardware.Application.State.CriticalTrouble": triangle(RED),
    "Vek.Hardware.Application.State.TamperViolated": rect(5, 15, 22, 13, GREY_L) + path("M5 13 L20 5 L27 9", stroke=ORANGE, sw=3) + line(16, 19, 16, 24, ORANGE, 3),
    "Vek.Hardware.Application.State.ZoneViolated": circle_badge_full(RED, line(16, 8, 16, 18, WHITE, 3.5) + circle(16, 23.5, 2, WHITE, None)),
    "Vek.Hardware.Application.State.TurnedOff": power_symbol(GREY),
    "Vek.Hardware.Application.SignalLevel.Critical": signal_bars(1, RED),
    "Vek.Hardware.Application.SignalLevel.Low": signal_bars(2, AMBER),
    "Vek.Hardware.Application.SignalLevel.Good": signal_bars(3, GREEN),
    "Vek.Hardware.Application.SignalLevel.Top": signal_bars(4, GREEN),
    # classes of the application framework
    "Vek.Application.Catalog": book(),
    "Vek.Application.CatalogDynamic": book() + badge_lightning(),
    "Vek.Application.CatalogStatic": book() + badge_lock(),
    "Vek.Application.CatalogStaticItem": rect(3, 9, 26, 14, WHITE) + rect(6, 13, 6, 6, BLUE, None, 1) + line(15, 16, 25, 16, INK),
    "Vek.Application.DomainAssignment": link_chain(),
    "Vek.Application.DomainClassField": rect(3, 3, 26, 26, BLUE_L) + field_glyph(),
    "Vek.Application.Field": field_glyph(),
    "Vek.Application.Filter": funnel(),
    "Vek.Application.Folder": folder(),
    "Vek.Application.Grid": table(),
    "Vek.Application.GridColumn": table(1),
    "Vek.Application.Image": picture(),
    "Vek.Application.Message": envelope(),
    "Vek.Application.Report": doc() + badge_check(BLUE),
    "Vek.Application.Schedule": calendar(),
    "Vek.Application.SecurityRole": shield(),
    "Vek.Application.ShortCut": keycap(label_d="M11 17 H21 M17 13 L21 17 L17 21"),
    "Vek.Application.ShortCutList": rect(9, 3, 20, 14, GREY_L) + keycap(3, 13, 20, 15, "M8 21 H18"),
    "Vek.Application.User": person(),
    # tools of the framework's forms and unit lists
    "Vek.PresentationServer.Common.Modified": modified_overlay(),
    "Vek.PresentationServer.Common.ToolButtonFilterApply": funnel() + badge_check(),
    "Vek.PresentationServer.Common.ToolButtonFind": magnifier(),
    "Vek.PresentationServer.ConfigurationObjectId": tag(),
    "Vek.PresentationServer.Forms.Common.ToolButtonAdd": big_plus(),
    "Vek.PresentationServer.Forms.Common.ToolButtonClose": big_cross(GREY),
    "Vek.PresentationServer.Forms.Common.ToolButtonDelete": doc() + badge_cross(),
    "Vek.PresentationServer.Forms.Common.ToolButtonDown": arrow_down(),
    "Vek.PresentationServer.Forms.Common.ToolButtonPin": pin_glyph(),
    "Vek.PresentationServer.Forms.Common.ToolButtonRemove": big_minus(),
    "Vek.PresentationServer.Forms.Common.ToolButtonRemoveAlt": trash(),
    "Vek.PresentationServer.Forms.Common.ToolButtonSubmit": big_check(),
    "Vek.PresentationServer.Forms.Common.ToolButtonUp": arrow_up(BLUE),
    "Vek.PresentationServer.RemovalPlan.ButtonApply": big_check(),
    "Vek.PresentationServer.RemovalPlan.ButtonCancel": big_cross(),
    "Vek.PresentationServer.UnitList.ToolButtonDelete": trash(),
    "Vek.PresentationServer.UnitList.ToolButtonNew": doc() + badge_plus(),
    "Vek.PresentationServer.UnitList.ToolButtonView": eye(),
    "Vek.PresentationServer.UnitList.View": list_glyph(),
    # notes of static texts
    "STATICTEXT.INFORMATION": circle_badge_full(BLUE, circle(16, 9.5, 2, WHITE, None) + line(16, 14, 16, 24, WHITE, 3.5)),
    "STATICTEXT.WARNING": triangle(AMBER),
    "STATICTEXT.ERROR": circle_badge_full(RED, path("M11 11 L21 21 M21 11 L11 21", stroke=WHITE, sw=3.5)),
    # editor, schedule and tooled-grid buttons
    "EDITORS.LOAD": folder(open_=True),
    "EDITORS.REMOVE": big_cross(),
    "SCHEDULE.SELECT": rect(5, 5, 22, 22, GREEN_L) + big_check(),
    "SCHEDULE.DESELECT": rect(5, 5, 22, 22, WHITE),
    "TOOLEDGRID.ADDIMAGE": picture() + badge_plus(),
    "TOOLEDGRID.DELETEIMAGE": picture() + badge_cross(),
    "TOOLEDGRID.TEXTALIGNLEFT": text_lines("left"),
    "TOOLEDGRID.TEXTALIGNCENTER": text_lines("center"),
    "TOOLEDGRID.TEXTALIGNRIGHT": text_lines("right"),
    "TOOLEDGRID.TEXTBOLD": letter_b(),
    "TOOLEDGRID.TEXTITALICS": letter_i(),
    "TOOLEDGRID.TEXTUNDERLINED": letter_u(),
    "TOOLEDGRID.TEXTCOLOR": letter_a() + rect(4, 25, 24, 5, RED, None, 1),
    "TOOLEDGRID.TEXTSIZE": letter_a(27) + path("M23 12 L27 5 L31 12", stroke=BLUE, sw=2),
}

# Shown for an id that has no drawing of its own.
GENERIC = rect(5, 5, 22, 22, GREY_L) + circle(16, 16, 5, WHITE)


def main():
    names = []
    for icon_id, body in sorted(ICONS.items(), key=lambda kv: kv[0].lower()):
        name = icon_id.lower() + ".svg"
        with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
            f.write(svg(body))
        names.append(name)
    with open(os.path.join(HERE, "generic.svg"), "w", encoding="utf-8") as f:
        f.write(svg(GENERIC))
    names.append("generic.svg")
    with open(os.path.join(HERE, "Icons.qrc"), "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/vek/icons\">\n")
        for n in names:
            f.write(f"  <file>{n}</file>\n")
        f.write("</qresource>\n</RCC>\n")
    print(f"{len(names)} icons")


if __name__ == "__main__":
    main()
