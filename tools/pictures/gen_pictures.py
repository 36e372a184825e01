#!/usr/bin/env python3
"""Draws the program's own small pictures (toolbar and panel icons, cursors,
flags, avatars, window buttons, colour-box icons) as SVG files.

    tools/pictures/gen_pictures.py [--check] [repository root]

--check only compares the committed pictures with what the drawings give and
names every file that differs, is missing or is left over.

Output (committed): resources/appimages/<name>.svg, one per picture name.
The program finds a picture by the key of "Resource/images/<name>" or by its
bare name, without regard to case.

Every picture is drawn from a few primitives in one style: a dark grey line
of 1.5 px with round ends, the program's cyan as the accent, white fills.
"""

import os
import sys

from picture_files import write_or_check

_ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
ROOT = _ARGS[0] if _ARGS else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "resources", "appimages")

INK = "#555B61"
ACCENT = "#41C7D6"
LIGHT = "#FFFFFF"
MUTED = "#B8C0C6"
WARN = "#F5A623"


class Pic:
    """One picture: a size and a list of SVG elements in the house style."""

    def __init__(self, w, h=None):
        self.w, self.h = w, h if h is not None else w
        self.items = []

    def line(self, x1, y1, x2, y2, color=INK, width=1.5):
        self.items.append(f'<line x1="{x1:g}" y1="{y1:g}" x2="{x2:g}" y2="{y2:g}" stroke="{color}" '
                          f'stroke-width="{width:g}" stroke-linecap="round"/>')
        return self

    def path(self, d, color=INK, width=1.5, fill="none"):
        self.items.append(f'<path d="{d}" fill="{fill}" stroke="{color}" stroke-width="{width:g}" '
                          f'stroke-linecap="round" stroke-linejoin="round"/>')
        return self

    def fill(self, d, color=INK):
        self.items.append(f'<path d="{d}" fill="{color}"/>')
        return self

    def rect(self, x, y, w, h, color=INK, fill="none", r=0, width=1.5):
        self.items.append(f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" fill="{fill}" '
                          f'stroke="{color}" stroke-width="{width:g}"/>')
        return self

    def circle(self, cx, cy, r, color=INK, fill="none", width=1.5):
        stroke = f'stroke="{color}" stroke-width="{width:g}"' if color != "none" else 'stroke="none"'
        self.items.append(f'<circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="{fill}" {stroke}/>')
        return self

    def text(self, x, y, s, size, color=INK, weight="bold", style="normal", deco="none"):
        self.items.append(f'<text x="{x:g}" y="{y:g}" font-family="DejaVu Sans, Arial, sans-serif" '
                          f'font-size="{size:g}" font-weight="{weight}" font-style="{style}" '
                          f'text-decoration="{deco}" text-anchor="middle" fill="{color}">{s}</text>')
        return self

    def svg(self):
        body = "\n  ".join(self.items)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">\n  {body}\n</svg>\n')


# ---------------------------------------------------------------- text format icons (16 x 16)

def letter(ch, **kw):
    return Pic(16).text(8, 12.5, ch, 12, **kw)


def align_lines(kind):
    p = Pic(16)
    widths = [12, 8, 12, 8]
    if kind in ("left", "center", "right"):
        for i, w in enumerate(widths):
            x = {"left": 2, "center": 8 - w / 2, "right": 14 - w}[kind]
            p.line(x, 3 + i * 3.3, x + w, 3 + i * 3.3)
    else:
        # Vertical alignment: a bar along the edge and a short block of text lines.
        top = {"top": 2, "middle": 5.5, "bottom": 9}[kind]
        edge = {"top": 1.5, "middle": 8, "bottom": 14.5}[kind]
        p.line(1.5, edge, 14.5, edge, ACCENT)
        for i in range(2):
            p.line(4, top + 2 + i * 3, 12, top + 2 + i * 3)
    return p


# ---------------------------------------------------------------- toolbar icons (16 x 16)

def play():
    return Pic(16).path("M5,3 L13,8 L5,13 Z", INK, 1.5, LIGHT)


def image_icon():
    return (Pic(16).rect(1.75, 2.75, 12.5, 10.5, r=1.5)
            .path("M2.5,12 L6.5,7.5 L9,10 L10.5,8.5 L13.5,12", ACCENT)
            .circle(10.5, 5.5, 1.2, "none", ACCENT))


def plus(size=16, color=INK):
    c = size / 2
    return Pic(size).line(c, 3, c, size - 3, color).line(3, c, size - 3, c, color)


def state_flag(color):
    # The inspector row's mark: a small flag, coloured when the property holds per-state values.
    return Pic(16).line(4.5, 2.5, 4.5, 14, color).path("M5.25,3 L12.5,5.5 L5.25,8.5 Z", color, 1.25, color)


def delete_prop():
    return (Pic(16).path("M3,4.5 L13,4.5 M6.5,4.5 L6.5,2.75 L9.5,2.75 L9.5,4.5")
            .path("M4.25,4.5 L5,13.25 L11,13.25 L11.75,4.5").line(7, 7, 7, 11, MUTED).line(9, 7, 9, 11, MUTED))


def crop():
    return (Pic(16).path("M4.5,1.5 L4.5,11.5 L14.5,11.5").path("M1.5,4.5 L11.5,4.5 L11.5,14.5")
            .rect(5.25, 5.25, 5.5, 5.5, "none", ACCENT + "55"))


def break_icon():
    return (Pic(16).rect(1.75, 1.75, 12.5, 12.5, r=1).line(8, 2, 8, 14, ACCENT, 1.2).line(2, 8, 14, 8, ACCENT, 1.2))


def rotation():
    return Pic(16).path("M13,8 A5,5 0 1 1 10.5,3.7").path("M9.5,1.5 L11,4 L8.3,5", ACCENT)


def flip(vertical):
    p = Pic(16)
    if vertical:
        p.line(2, 8, 14, 8, ACCENT, 1).path("M4,6 L8,2 L12,6 Z", INK, 1.2, LIGHT).path("M4,10 L8,14 L12,10 Z", INK, 1.2, INK)
    else:
        p.line(8, 2, 8, 14, ACCENT, 1).path("M6,4 L2,8 L6,12 Z", INK, 1.2, LIGHT).path("M10,4 L14,8 L10,12 Z", INK, 1.2, INK)
    return p


def layer(front):
    p = Pic(16)
    if front:
        p.rect(1.75, 5.75, 8.5, 8.5, MUTED, LIGHT).rect(5.75, 1.75, 8.5, 8.5, INK, ACCENT)
    else:
        p.rect(5.75, 1.75, 8.5, 8.5, INK, ACCENT).rect(1.75, 5.75, 8.5, 8.5, MUTED, LIGHT)
    return p


# ---------------------------------------------------------------- layout bar (16 x 16)

def layer_step(forward):
    # One step up or down: the two sheets of the stacking pictures with an arrow.
    p = Pic(16).rect(1.75, 5.75, 7.5, 7.5, MUTED, LIGHT).rect(5.75, 2.75, 7.5, 7.5, INK, LIGHT if forward else ACCENT)
    return p.path("M12,15 L12,11 M10.5,12.5 L12,11 L13.5,12.5" if forward else "M12,11 L12,15 M10.5,13.5 L12,15 L13.5,13.5",
                  ACCENT if forward else INK, 1.2)


def align_blocks(kind):
    # Two blocks lined up against an accent guide.
    p = Pic(16)
    if kind in ("left", "center", "right"):
        guide = {"left": 1.5, "center": 8, "right": 14.5}[kind]
        p.line(guide, 1, guide, 15, ACCENT)
        for y, w in ((3, 10), (9.5, 6)):
            x = {"left": 2.75, "center": 8 - w / 2, "right": 13.25 - w}[kind]
            p.rect(x, y, w, 3.5, INK, LIGHT, width=1.2)
    else:
        guide = {"top": 1.5, "middle": 8, "bottom": 14.5}[kind]
        p.line(1, guide, 15, guide, ACCENT)
        for x, h in ((3, 10), (9.5, 6)):
            y = {"top": 2.75, "middle": 8 - h / 2, "bottom": 13.25 - h}[kind]
            p.rect(x, y, 3.5, h, INK, LIGHT, width=1.2)
    return p


def distribute(horizontal):
    p = Pic(16)
    for i in range(3):
        if horizontal:
            p.rect(1.5 + i * 5, 4, 3, 8, INK, LIGHT, width=1.2)
        else:
            p.rect(4, 1.5 + i * 5, 8, 3, INK, LIGHT, width=1.2)
    return p.line(1, 14.5, 15, 14.5, ACCENT, 1) if horizontal else p.line(14.5, 1, 14.5, 15, ACCENT, 1)


def match_size(horizontal, grow):
    # A block with arrows pointing out (to the largest) or in (to the smallest).
    p = Pic(16)
    if horizontal:
        p.rect(5, 4, 6, 8, INK, LIGHT, width=1.2)
        if grow:
            p.path("M3.5,6 L1.5,8 L3.5,10 M12.5,6 L14.5,8 L12.5,10", ACCENT, 1.2)
        else:
            p.path("M1.5,6 L3.5,8 L1.5,10 M14.5,6 L12.5,8 L14.5,10", ACCENT, 1.2)
    else:
        p.rect(4, 5, 8, 6, INK, LIGHT, width=1.2)
        if grow:
            p.path("M6,3.5 L8,1.5 L10,3.5 M6,12.5 L8,14.5 L10,12.5", ACCENT, 1.2)
        else:
            p.path("M6,1.5 L8,3.5 L10,1.5 M6,14.5 L8,12.5 L10,14.5", ACCENT, 1.2)
    return p


# ---------------------------------------------------------------- flags on components (12 x 12)

def link_flag():
    return (Pic(12).circle(6, 6, 5.25, "none", ACCENT)
            .path("M4,6.5 L3.4,7.1 A1.4,1.4 0 0 0 5.4,9.1 L6.5,8 M8,5.5 L8.6,4.9 A1.4,1.4 0 0 0 6.6,2.9 L5.5,4",
                  LIGHT, 1.2).line(4.8, 7.2, 7.2, 4.8, LIGHT, 1.2))


def linked_source():
    return Pic(12).rect(0.75, 0.75, 10.5, 10.5, ACCENT, LIGHT, 2, 1).path("M4,8 L8,4 M5,4 L8,4 L8,7", ACCENT, 1.2)


def entry_flag():
    return Pic(12).circle(6, 6, 5.25, "none", WARN).path("M4.5,3.5 L8.5,6 L4.5,8.5 Z", LIGHT, 1, LIGHT)


def remark_flag():
    return Pic(12).path("M1,1 L11,1 L11,8 L6,8 L3,11 L3,8 L1,8 Z", WARN, 1, WARN).line(3.5, 3.5, 8.5, 3.5, LIGHT, 1).line(3.5, 5.5, 7, 5.5, LIGHT, 1)


def checkmark():
    return Pic(12).path("M2,6.5 L5,9.5 L10,2.5", INK, 2)


def icon_lib_menu():
    # the icons tab's library menu: four small tiles
    pic = Pic(16)
    for x, y in ((2, 2), (9, 2), (2, 9), (9, 9)):
        pic.rect(x, y, 5, 5, INK, "none", 1, 1.2)
    return pic


def icon_lib_sync():
    # the library panel's sync of every library: two turning arrows
    pic = Pic(16)
    pic.path("M13,6.5 A5.2,5.2 0 0 0 3.6,4.6", INK, 1.3)
    pic.path("M13.4,2.8 V6.7 H9.5", INK, 1.3)
    pic.path("M3,9.5 A5.2,5.2 0 0 0 12.4,11.4", INK, 1.3)
    pic.path("M2.6,13.2 V9.3 H6.5", INK, 1.3)
    return pic


def user_lib_manager():
    # the library panel's manager: three sliders
    pic = Pic(16)
    for y, x in ((4, 5), (8, 11), (12, 7)):
        pic.line(2, y, 14, y, INK, 1.2)
    for y, x in ((4, 5), (8, 11), (12, 7)):
        pic.circle(x, y, 1.6, INK, "#FFFFFF", 1.2)
    return pic


def icon_tag_more():
    # the chip block's "more" button: a small downward chevron
    return Pic(12).path("M3,4.5 L6,7.5 L9,4.5", INK, 1.5)


# ---------------------------------------------------------------- window buttons

def win_close(color, size=16):
    m = size * 0.3
    return Pic(size).line(m, m, size - m, size - m, color).line(size - m, m, m, size - m, color)


def win_menu_down():
    return Pic(16).path("M4,6.5 L8,10.5 L12,6.5", "#D0D0D0")


# ---------------------------------------------------------------- cursors (32 x 32, hot spot 16, 16)

def hand(closed):
    p = Pic(32)
    if closed:
        p.path("M10,14 L10,12 A2,2 0 0 1 14,12 L14,11 A2,2 0 0 1 18,11 L18,12 A2,2 0 0 1 22,12 L22,20 "
               "A7,7 0 0 1 15,27 A6,6 0 0 1 9,21 L9,16 A1.5,1.5 0 0 1 10,14 Z", "#000000", 1.5, LIGHT)
        for x in (14, 18):
            p.line(x, 12, x, 16, "#000000", 1)
    else:
        p.path("M12,16 L12,7 A2,2 0 0 1 16,7 L16,14 L16,5 A2,2 0 0 1 20,5 L20,14 L20,7 A2,2 0 0 1 24,7 "
               "L24,20 A7,7 0 0 1 17,27 A6,6 0 0 1 10.5,22.5 L7,17 A1.8,1.8 0 0 1 10,15 Z", "#000000", 1.5, LIGHT)
    return p


# ---------------------------------------------------------------- avatars (32 x 32)

def avatar(kind):
    p = Pic(32).circle(16, 16, 15, "none", "#E3E7EA")
    if kind == "contact":
        p.rect(8, 6, 16, 20, INK, LIGHT, 2).circle(16, 13, 3.2).path("M10.5,23 A5.5,5 0 0 1 21.5,23")
    elif kind == "person":
        p.circle(16, 12, 5, INK, LIGHT).path("M6,27 A10,9 0 0 1 26,27", INK, 1.5, LIGHT)
    elif kind == "user":
        p.circle(16, 12, 5, "none", INK).fill("M6,27 A10,9 0 0 1 26,27 Z", INK)
    elif kind == "profile":
        p.rect(5.5, 8.5, 21, 15, INK, LIGHT, 2).circle(11.5, 14, 2.5).path("M8,21 A3.5,3.5 0 0 1 15,21") \
            .line(18, 13, 23, 13, MUTED).line(18, 17, 22, 17, MUTED)
    elif kind == "doctor":
        p.circle(16, 11, 4.5, INK, LIGHT).path("M6,27 A10,9 0 0 1 26,27", INK, 1.5, LIGHT) \
            .line(16, 20, 16, 25, "#E5484D", 2).line(13.5, 22.5, 18.5, 22.5, "#E5484D", 2)
    elif kind == "secret":
        p.circle(16, 13, 5, INK, LIGHT).path("M6,27 A10,9 0 0 1 26,27", INK, 1.5, LIGHT) \
            .rect(10, 11, 12, 3.5, "none", INK, 1.5)
    return p


# ---------------------------------------------------------------- shape types (16 x 16)

def shape_type(kind):
    p = Pic(16)
    if kind == "ellipse":
        return p.circle(8, 8, 5.75)
    if kind == "rectangle":
        return p.rect(2.25, 3.25, 11.5, 9.5)
    if kind == "diamond":
        return p.path("M8,1.75 L14.25,8 L8,14.25 L1.75,8 Z")
    if kind == "star":
        return p.path("M8,1.75 L9.8,6 L14.25,6.2 L10.8,9.1 L12,13.75 L8,11.1 L4,13.75 L5.2,9.1 "
                      "L1.75,6.2 L6.2,6 Z")
    if kind == "parallelogram":
        return p.path("M5,3.25 L14.25,3.25 L11,12.75 L1.75,12.75 Z")
    return p.path("M8,2.25 L14.25,13.25 L1.75,13.25 Z")


# ---------------------------------------------------------------- colour box (16 x 16)

def cb_copy():
    return Pic(16).rect(5.75, 1.75, 8.5, 9.5, INK, LIGHT, 1).rect(1.75, 4.75, 8.5, 9.5, INK, LIGHT, 1)


def cb_angle():
    return Pic(16).path("M2,14 L14,14 M2,14 L11,3").path("M7,14 A5,5 0 0 0 5.3,10", ACCENT)


def cb_adv():
    p = Pic(16)
    colors = ["#ED5555", "#FFCE55", "#A0D468", "#5D9CEC"]
    for i, c in enumerate(colors):
        x, y = 2 + (i % 2) * 6.5, 2 + (i // 2) * 6.5
        p.rect(x, y, 5.5, 5.5, "none", c, 1)
    return p


def cb_null():
    return Pic(16).rect(1.75, 1.75, 12.5, 12.5, INK, LIGHT, 1).line(2.5, 13.5, 13.5, 2.5, "#E5484D")


def cb_arrow(up):
    return Pic(16).path("M4,10 L8,6 L12,10" if up else "M4,6 L8,10 L12,6")


def cb_picker():
    return (Pic(16).path("M10,2.5 L13.5,6 L12,7.5 L8.5,4 Z", INK, 1.2, INK)
            .path("M9.5,6.5 L4,12 L3,14 L2,13 L4,12", INK, 1.5))


# ---------------------------------------------------------------- larger pictures

def mobile_screen_rotate():
    return (Pic(24).rect(7.75, 2.75, 8.5, 14.5, INK, LIGHT, 1.5).line(11, 15, 13, 15)
            .path("M3,14 A9,9 0 0 0 10,21.5", ACCENT).path("M8,22.5 L10,21.5 L9,19.5", ACCENT)
            .path("M21,10 A9,9 0 0 0 14,2.5", ACCENT).path("M16,1.5 L14,2.5 L15,4.5", ACCENT))


def help_picture():
    return (Pic(64).circle(32, 32, 29, "none", "#EAF8FA").circle(32, 32, 29, ACCENT, "none", 2.5)
            .path("M24,25 A8,8 0 1 1 35,32.5 C32.5,33.5 32,35 32,38", ACCENT, 4).circle(32, 46, 2.5, "none", ACCENT))


# ---------------------------------------------------------------- page transition picker (14 x 14)

def _arrow(pic, direction, color=INK):
    """A short arrow through the middle of a 14 x 14 picture."""
    ends = {"left": ((11, 7), (3, 7)), "right": ((3, 7), (11, 7)), "up": ((7, 11), (7, 3)), "down": ((7, 3), (7, 11))}
    (x1, y1), (x2, y2) = ends[direction]
    pic.line(x1, y1, x2, y2, color, 1.2)
    dx, dy = (x2 - x1) / 8.0, (y2 - y1) / 8.0
    # the head: two strokes back from the tip, at right angles to each other
    pic.line(x2, y2, x2 - 3 * dx - 3 * dy, y2 - 3 * dy + 3 * dx, color, 1.2)
    pic.line(x2, y2, x2 - 3 * dx + 3 * dy, y2 - 3 * dy - 3 * dx, color, 1.2)
    return pic


def transition_push(direction):
    """Two pages side by side, both moving: the old one leaves as the new one enters."""
    pic = Pic(14)
    if direction in ("left", "right"):
        pic.rect(0.75, 2.75, 5.5, 8.5, INK, LIGHT, 0.5, 1).rect(7.75, 2.75, 5.5, 8.5, ACCENT, LIGHT, 0.5, 1)
    else:
        pic.rect(2.75, 0.75, 8.5, 5.5, INK, LIGHT, 0.5, 1).rect(2.75, 7.75, 8.5, 5.5, ACCENT, LIGHT, 0.5, 1)
    return _arrow(pic, direction)


def transition_slide(direction):
    """A new page sliding over the old one, which stays."""
    pic = Pic(14).rect(0.75, 0.75, 12.5, 12.5, MUTED, LIGHT, 1, 1)
    if direction == "left":
        pic.rect(6.75, 0.75, 6.5, 12.5, ACCENT, LIGHT, 0.5, 1)
    elif direction == "right":
        pic.rect(0.75, 0.75, 6.5, 12.5, ACCENT, LIGHT, 0.5, 1)
    elif direction == "up":
        pic.rect(0.75, 6.75, 12.5, 6.5, ACCENT, LIGHT, 0.5, 1)
    else:
        pic.rect(0.75, 0.75, 12.5, 6.5, ACCENT, LIGHT, 0.5, 1)
    return _arrow(pic, direction)


def transition_fade():
    """Two pages crossing: the new one half drawn over the old."""
    return (Pic(14).rect(0.75, 0.75, 8.5, 8.5, INK, LIGHT, 1, 1)
            .rect(4.75, 4.75, 8.5, 8.5, ACCENT, "#D9F4F7", 1, 1))


def transition_none():
    """A page with a stroke through it: no transition."""
    return Pic(14).rect(1.75, 1.75, 10.5, 10.5, INK, LIGHT, 1, 1).line(3, 11, 11, 3, WARN, 1.2)
# ---------------------------------------------------------------- page tree (16 x 16)

TREE_COLORS = {"white": "#FFFFFF", "blue": "#5D9CEC", "green": "#8CC152", "red": "#ED5565",
               "yellow": "#F6BB42", "gray": "#AAB2BD"}


def tree_page(color, selected):
    """A page with a folded corner in the status colour; the open page is outlined in the accent."""
    edge = ACCENT if selected else INK
    p = Pic(16).path("M3.5,1.75 L9.5,1.75 L12.75,5 L12.75,14.25 L3.5,14.25 Z", edge, 1.2, TREE_COLORS[color])
    p.path("M9.5,1.75 L9.5,5 L12.75,5", edge, 1.2)
    if selected:
        p.line(5.5, 8, 10.5, 8, ACCENT, 1.2).line(5.5, 10.5, 10.5, 10.5, ACCENT, 1.2)
    return p


def tree_folder(color, opened):
    p = Pic(16)
    if opened:
        p.path("M1.75,4 L6,4 L7.5,5.5 L12.5,5.5 L12.5,7", INK, 1.2, TREE_COLORS[color])
        p.path("M1.75,13.5 L4,7 L14.5,7 L12.25,13.5 Z", INK, 1.2, TREE_COLORS[color])
    else:
        p.path("M1.75,3.5 L6,3.5 L7.5,5 L14.25,5 L14.25,13.25 L1.75,13.25 Z", INK, 1.2, TREE_COLORS[color])
    return p


def tree_main_folder():
    return (Pic(16).path("M1.75,3.5 L6,3.5 L7.5,5 L14.25,5 L14.25,13.25 L1.75,13.25 Z", INK, 1.2, ACCENT)
            .path("M5,10 L8,7.5 L11,10", LIGHT, 1.2))


def tree_lock(kind):
    """The team lock: closed in the accent (mine), closed in red (another user's), open and muted (nobody's)."""
    color = {"mine": ACCENT, "others": "#E5484D", "none": MUTED}[kind]
    p = Pic(16).rect(3.25, 7.25, 9.5, 7, color, color if kind != "none" else LIGHT, 1, 1.2)
    if kind == "none":
        p.path("M5.5,7.25 L5.5,4.5 A2.5,2.5 0 0 1 10.5,4.5", color, 1.4)
    else:
        p.path("M5.5,7.25 L5.5,5 A2.5,2.5 0 0 1 10.5,5 L10.5,7.25", color, 1.4)
    return p


# ---------------------------------------------------------------- page-link section (16 x 16, shown at 12)

def link_remove():
    """A cross: the link loses its target."""
    return Pic(16).line(4, 4, 12, 12).line(12, 4, 4, 12)


def link_new_page():
    """A page with a plus in the accent: a new page the link leads to."""
    return (Pic(16).path("M3,1.75 L9.5,1.75 L12.75,5 L12.75,14.25 L3,14.25 Z")
            .line(7.75, 6.5, 7.75, 11.5, ACCENT).line(5.25, 9, 10.25, 9, ACCENT))


def link_skip():
    """An arrow into a page: go to the link's target."""
    return (Pic(16).path("M7,1.75 L14.25,1.75 L14.25,14.25 L7,14.25")
            .line(1.75, 8, 10.5, 8, ACCENT).path("M7.5,5 L10.5,8 L7.5,11", ACCENT))


def link_back():
    """A bent arrow back: the link returns to the previous page."""
    return Pic(16).path("M13.5,12.5 L13.5,8.5 A3,3 0 0 0 10.5,5.5 L3,5.5").path("M6,2.5 L3,5.5 L6,8.5", ACCENT)


def point_sign(with_bar):
    """The target line's 8 x 8 sign: plus while the page tree is closed, minus while it is open."""
    p = Pic(8).line(1.5, 4, 6.5, 4)
    return p.line(4, 1.5, 4, 6.5) if with_bar else p


PICTURES = {
    # text formats of the inspector's icon enumerations
    "bold_d": lambda: letter("B"),
    "italics_d": lambda: letter("I", weight="normal", style="italic"),
    "underLine_d": lambda: letter("U", weight="normal").line(3.5, 14.5, 12.5, 14.5),
    "deleteLine_d": lambda: letter("S", weight="normal").line(2.5, 8.5, 13.5, 8.5, ACCENT),
    "textAlignLeft_d": lambda: align_lines("left"),
    "textalignCenter_d": lambda: align_lines("center"),
    "textAlignRight_d": lambda: align_lines("right"),
    "textAlignTop_d": lambda: align_lines("top"),
    "textalignMiddle_d": lambda: align_lines("middle"),
    "textAlignBottom_d": lambda: align_lines("bottom"),
    # quick-action toolbar
    "play_s": play,
    "image": image_icon,
    "plus": plus,
    "delete_prop": delete_prop,
    "crop": crop,
    "break": break_icon,
    "rotation": rotation,
    "vflip": lambda: flip(True),
    "hflip": lambda: flip(False),
    "tofront": lambda: layer(True),
    "toback": lambda: layer(False),
    # the property panel's layout bar
    "layout_forward": lambda: layer_step(True),
    "layout_backward": lambda: layer_step(False),
    "layout_align_left": lambda: align_blocks("left"),
    "layout_align_center": lambda: align_blocks("center"),
    "layout_align_right": lambda: align_blocks("right"),
    "layout_align_top": lambda: align_blocks("top"),
    "layout_align_middle": lambda: align_blocks("middle"),
    "layout_align_bottom": lambda: align_blocks("bottom"),
    "layout_space_hori": lambda: distribute(True),
    "layout_space_vert": lambda: distribute(False),
    "layout_hori_grow": lambda: match_size(True, True),
    "layout_hori_shrink": lambda: match_size(True, False),
    "layout_vert_grow": lambda: match_size(False, True),
    "layout_vert_shrink": lambda: match_size(False, False),
    # flags drawn on components
    "linkFlag": link_flag,
    "linkedSource": linked_source,
    "entryFlag": entry_flag,
    "remarkFlag": remark_flag,
    "checkmark": checkmark,
    "IconTagMore": icon_tag_more,
    "IconLibMenu": icon_lib_menu,
    "IconLibSync": icon_lib_sync,
    "UserLibManager": user_lib_manager,
    # window buttons
    "winClose": lambda: win_close(INK),
    "winClose_b": lambda: win_close("#FFFFFF"),
    "winClose_b_small": lambda: win_close("#FFFFFF", 12),
    "winMenuDown": win_menu_down,
    # cursors of the page editor's hand tool
    "cur_hand2": lambda: hand(False),
    "cur_hand3": lambda: hand(True),
    # avatars of the avatar kind's inspector
    # the shape kind's types, in their order
    "ellipse": lambda: shape_type("ellipse"),
    "rectangle_d": lambda: shape_type("rectangle"),
    "diamound": lambda: shape_type("diamond"),
    "star": lambda: shape_type("star"),
    "parallelogram": lambda: shape_type("parallelogram"),
    "triangle": lambda: shape_type("triangle"),
    "avatar_contact": lambda: avatar("contact"),
    "avatar_person": lambda: avatar("person"),
    "avatar_user": lambda: avatar("user"),
    "avatar_profile": lambda: avatar("profile"),
    "avatar_doctor": lambda: avatar("doctor"),
    "avatar_secret": lambda: avatar("secret"),
    # colour boxes
    "color_box_copy": cb_copy,
    "color_box_angle": cb_angle,
    "color_box_advColor": cb_adv,
    "color_box_nullColor": cb_null,
    "color_box_up": lambda: cb_arrow(True),
    "color_box_down": lambda: cb_arrow(False),
    "color_box_picker": cb_picker,
    "color_box_plus": lambda: plus(16, INK),
    # device frame and dialogs
    "mobile_screen_rotate": mobile_screen_rotate,
    "help": help_picture,
    # page transition picker
    "none": transition_none,
    "pushLeft": lambda: transition_push("left"),
    "pushRight": lambda: transition_push("right"),
    "pushUp": lambda: transition_push("up"),
    "pushDown": lambda: transition_push("down"),
    "left": lambda: transition_slide("left"),
    "right": lambda: transition_slide("right"),
    "up": lambda: transition_slide("up"),
    "down": lambda: transition_slide("down"),
    "fade": transition_fade,
    # page tree: page and folder icons by status colour, the main folder, the team locks
    "tree_icon_main_floder": tree_main_folder,
    "tree_lock_mine": lambda: tree_lock("mine"),
    "tree_lock_others": lambda: tree_lock("others"),
    "tree_unlock": lambda: tree_lock("none"),
    # page-link section of the property panel
    "interaction_remove": link_remove,
    "interaction_newPage": link_new_page,
    "interaction_Skip": link_skip,
    "interaction_goback": link_back,
    "plus_point": lambda: point_sign(True),
    "minus_point": lambda: point_sign(False),
    # inspector rows: per-state values stored or not
    "state_flag": lambda: state_flag(ACCENT),
    "state_flag_grey": lambda: state_flag(MUTED),
}
for _c in TREE_COLORS:
    PICTURES[f"tree_icon_{_c}"] = (lambda c: lambda: tree_page(c, False))(_c)
    PICTURES[f"tree_icon_{_c}_selected"] = (lambda c: lambda: tree_page(c, True))(_c)
    PICTURES[f"tree_folder_{_c}"] = (lambda c: lambda: tree_folder(c, False))(_c)
    PICTURES[f"tree_folder_{_c}_open"] = (lambda c: lambda: tree_folder(c, True))(_c)


# ---------------------------------------------------------------- device frames: orientation, bar styles, keyboard (32 x 32)

def device_direction(landscape):
    p = Pic(32)
    if landscape:
        return p.rect(3, 9, 26, 14, INK, "none", 3).rect(7, 11.5, 18, 9, MUTED, "none", 0, 1).circle(27, 16, 1, INK, INK, 1)
    return p.rect(9, 3, 14, 26, INK, "none", 3).rect(11.5, 7, 9, 18, MUTED, "none", 0, 1).circle(16, 27, 1, INK, INK, 1)


def phone_bars(kind):
    p = Pic(32).rect(9, 2, 14, 28, INK, "none", 3)
    if kind == "black":
        return p.rect(11, 6, 10, 20, "none", INK)
    p.rect(11, 6, 10, 2, "none", INK)
    if kind in ("top", "topbottom"):
        p.rect(11, 8.5, 10, 3, "none", ACCENT)
    if kind == "topbottom":
        p.rect(11, 23, 10, 3, "none", ACCENT)
    return p


def keyboard_picture(wide):
    w, h = (28, 12) if wide else (22, 16)
    x0, y0 = (32 - w) / 2, (32 - h) / 2
    p = Pic(32).rect(x0, y0, w, h, INK, "none", 2)
    cols = 7 if wide else 5
    for r in range(2):
        for c in range(cols):
            p.rect(x0 + 2 + c * (w - 4) / cols, y0 + 2.5 + r * 4, (w - 4) / cols - 1, 2.5, "none", INK, 0, 0)
    return p.rect(x0 + w / 4, y0 + h - 4, w / 2, 2, "none", INK, 0, 0)


PICTURES.update({
    "iphone_v": lambda: device_direction(False),
    "iphone_h": lambda: device_direction(True),
    "iphone_allwrite": lambda: phone_bars("white"),
    "iphone_toponly": lambda: phone_bars("top"),
    "iphone_topbackbottom": lambda: phone_bars("topbottom"),
    "iphone_allback": lambda: phone_bars("black"),
    "keyboard_wide": lambda: keyboard_picture(True),
    "keyboard_standard": lambda: keyboard_picture(False),
})


def tip_picture(where):
    """A balloon with its pointer at one of eight places: the tooltip's pointer choices."""
    x0, y0, w, h = 6, 9, 20, 14
    pts = {
        "left_top": ((x0 + 4, y0), (x0 + 2, y0 - 6), (x0 + 9, y0)),
        "top": ((16 - 3, y0), (16, y0 - 6), (16 + 3, y0)),
        "right_top": ((x0 + w - 9, y0), (x0 + w - 2, y0 - 6), (x0 + w - 4, y0)),
        "right": ((x0 + w, 16 - 3), (x0 + w + 5, 16), (x0 + w, 16 + 3)),
        "right_bottom": ((x0 + w - 9, y0 + h), (x0 + w - 2, y0 + h + 6), (x0 + w - 4, y0 + h)),
        "bottom": ((16 - 3, y0 + h), (16, y0 + h + 6), (16 + 3, y0 + h)),
        "left_bottom": ((x0 + 4, y0 + h), (x0 + 2, y0 + h + 6), (x0 + 9, y0 + h)),
        "left": ((x0, 16 - 3), (x0 - 5, 16), (x0, 16 + 3)),
    }[where]
    (ax, ay), (bx, by), (cx, cy) = pts
    p = Pic(32).rect(x0, y0, w, h, INK, "none", 2)
    return p.path(f"M{ax} {ay} L{bx} {by} L{cx} {cy}", INK, 1.5)


PICTURES.update({"tip_" + where + "_d": (lambda where=where: tip_picture(where))
                 for where in ("left_top", "top", "right_top", "right", "right_bottom", "bottom", "left_bottom", "left")})


PICTURES.update({
    # The graffiti board's buttons.
    "ok": lambda: Pic(32).path("M7 17 L13 23 L25 9", INK, 3),
    "cancel": lambda: Pic(32).line(9, 9, 23, 23, INK, 3).line(23, 9, 9, 23, INK, 3),
    "erase": lambda: Pic(32).path("M6 20 L16 10 L26 20 L20 26 L12 26 Z", INK, 2).line(11, 15, 21, 25, INK, 2),
})


def userlib_thumb():
    """A new library's picture: a card holding three small components (a button, a text line, a picture)."""
    p = Pic(100).rect(6, 6, 88, 88, MUTED, "#F4F7F9", 8, 2)
    p.rect(18, 20, 64, 14, ACCENT, ACCENT + "33", 4, 2)
    p.line(22, 47, 78, 47, INK, 3).line(22, 56, 62, 56, MUTED, 3)
    p.rect(18, 64, 28, 20, INK, LIGHT, 2, 2).path("M21,81 L29,72 L34,77 L37,74 L43,81", ACCENT, 2)
    return p.circle(70, 74, 9, INK, LIGHT, 2).line(70, 69, 70, 79, ACCENT, 2).line(65, 74, 75, 74, ACCENT, 2)


PICTURES["userlib_thumb"] = userlib_thumb


def outputs():
    return {name + ".svg": make().svg() for name, make in PICTURES.items()}


def main():
    return write_or_check(OUT, outputs(), "tools/pictures/gen_pictures.py", "pictures", "--check" in sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
