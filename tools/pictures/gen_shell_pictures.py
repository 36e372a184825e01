#!/usr/bin/env python3
"""Draws the twenty device shell pictures of the page frame as SVG files.

    tools/pictures/gen_shell_pictures.py [--check] [repository root]

--check only compares the committed pictures with what the drawings give and
names every file that differs, is missing or is left over.

Output (committed): resources/shellimages/<name>.svg. The editor builds them
in beside the program's other pictures, so the frame finds them by name.

Two generic device families ("a", "b"), each as a phone and a pad. Every
device has five pictures:
  <family>_<kind>_whole            the whole body, used when the shell is drawn
                                   as a picture; the screen is a hole
  <family>_<kind>_top[_wire]       the piece centred on the top bezel
  <family>_<kind>_bottom[_wire]    the piece centred on the bottom bezel
The frame stretches the body over the shell but scales the centre pieces
uniformly, so the body carries no details: a stretched camera would look
wrong. Sizes, screen sizes and bezel widths are the frame's metrics table
(src/editor/UZorvShellFrame.cpp); the test of the editor checks both agree.
"""

import os
import sys

from picture_files import write_or_check

_ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
ROOT = _ARGS[0] if _ARGS else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "resources", "shellimages")

BODY = "#2B2E33"
RIM = "#4A4F56"
GLASS_EDGE = "#111315"
DETAIL = "#16181B"
DETAIL_EDGE = "#3C4148"
LENS = "#2E4A66"
KEYS = "#C9CED3"
WIRE = "#8A9096"

# family, kind -> picture size, screen size, bezels (top, bottom, left, right), corner radius
DEVICES = {
    ("a", "phone"): dict(size=(854, 1771), screen=(760, 1342), top=213, bottom=214, left=48, right=44, r=118),
    ("a", "pad"): dict(size=(1404, 2000), screen=(1251, 1663), top=162, bottom=172, left=78, right=76, r=96),
    ("b", "phone"): dict(size=(756, 1434), screen=(685, 1218), top=117, bottom=99, left=36, right=35, r=72),
    ("b", "pad"): dict(size=(1009, 1633), screen=(892, 1298), top=172, bottom=164, left=61, right=55, r=58),
}

# Centre pieces: (normal size, wireframe size)
PIECES = {
    ("a", "phone", "top"): ((234, 213), (184, 213)),
    ("a", "phone", "bottom"): ((241, 215), (241, 215)),
    ("a", "pad", "top"): ((25, 163), (27, 163)),
    ("a", "pad", "bottom"): ((115, 203), (115, 203)),
    ("b", "phone", "top"): ((235, 116), (218, 116)),
    ("b", "phone", "bottom"): ((218, 102), (218, 102)),
    ("b", "pad", "top"): ((99, 171), (99, 171)),
    ("b", "pad", "bottom"): ((83, 166), (83, 166)),
}


def g(v):
    return f"{v:g}"


class Pic:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.items = []

    def add(self, item):
        self.items.append(item)
        return self

    def rrect(self, x, y, w, h, r, fill="none", stroke="none", width=0):
        return self.add(f'<rect x="{g(x)}" y="{g(y)}" width="{g(w)}" height="{g(h)}" rx="{g(r)}" '
                        f'fill="{fill}" stroke="{stroke}" stroke-width="{g(width)}"/>')

    def circle(self, cx, cy, r, fill="none", stroke="none", width=0):
        return self.add(f'<circle cx="{g(cx)}" cy="{g(cy)}" r="{g(r)}" fill="{fill}" stroke="{stroke}" '
                        f'stroke-width="{g(width)}"/>')

    def path(self, d, fill="none", stroke="none", width=0, rule="nonzero"):
        return self.add(f'<path d="{d}" fill="{fill}" fill-rule="{rule}" stroke="{stroke}" '
                        f'stroke-width="{g(width)}" stroke-linejoin="round" stroke-linecap="round"/>')

    def svg(self):
        body = "\n  ".join(self.items)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{self.w}" height="{self.h}" '
                f'viewBox="0 0 {self.w} {self.h}">\n  {body}\n</svg>\n')


def rounded_rect_path(x, y, w, h, r):
    return (f"M{g(x + r)},{g(y)} H{g(x + w - r)} A{g(r)},{g(r)} 0 0 1 {g(x + w)},{g(y + r)} "
            f"V{g(y + h - r)} A{g(r)},{g(r)} 0 0 1 {g(x + w - r)},{g(y + h)} H{g(x + r)} "
            f"A{g(r)},{g(r)} 0 0 1 {g(x)},{g(y + h - r)} V{g(y + r)} A{g(r)},{g(r)} 0 0 1 {g(x + r)},{g(y)} Z")


def whole(d):
    w, h = d["size"]
    sw, sh = d["screen"]
    x, y = d["left"], d["top"]
    p = Pic(w, h)
    # The body with the screen cut out: the page fills the screen, and a page
    # without a background shows what lies behind the device.
    hole = f"M{x},{y} H{x + sw} V{y + sh} H{x} Z"
    p.path(rounded_rect_path(0, 0, w, h, d["r"]) + " " + hole, BODY, rule="evenodd")
    inset = 7
    p.rrect(inset, inset, w - 2 * inset, h - 2 * inset, d["r"] - inset, stroke=RIM, width=4)
    p.rrect(x - 3, y - 3, sw + 6, sh + 6, 2, stroke=GLASS_EDGE, width=6)
    return p


def camera(p, cx, cy, r, wire):
    if wire:
        p.circle(cx, cy, r, stroke=WIRE, width=3)
    else:
        p.circle(cx, cy, r, DETAIL, DETAIL_EDGE, 2).circle(cx, cy, r * 0.45, LENS)


def slot(p, cx, cy, w, h, wire):
    if wire:
        p.rrect(cx - w / 2, cy - h / 2, w, h, h / 2, stroke=WIRE, width=3)
    else:
        p.rrect(cx - w / 2, cy - h / 2, w, h, h / 2, DETAIL, DETAIL_EDGE, 2)


def piece(family, kind, where, wire):
    w, h = PIECES[(family, kind, where)][1 if wire else 0]
    p = Pic(w, h)
    cx, cy = w / 2, h / 2
    if (family, kind) == ("a", "phone"):
        if where == "top":
            slot(p, cx, cy, 96, 14, wire)
            camera(p, cx - (66 if wire else 76), cy, 11, wire)
            camera(p, cx, cy - 42, 5, wire)
        else:
            ring = dict(stroke=WIRE, width=3) if wire else dict(fill="#24272B", stroke=DETAIL_EDGE, width=4)
            p.circle(cx, cy, 68, **ring)
            p.rrect(cx - 20, cy - 20, 40, 40, 9, stroke=WIRE if wire else "#5A6068", width=3)
    elif (family, kind) == ("a", "pad"):
        if where == "top":
            camera(p, cx, cy, 8, wire)
        else:
            ring = dict(stroke=WIRE, width=3) if wire else dict(fill="#24272B", stroke=DETAIL_EDGE, width=4)
            p.circle(cx, cy, 46, **ring)
    elif (family, kind) == ("b", "phone"):
        if where == "top":
            slot(p, cx, cy, 118, 12, wire)
            camera(p, cx + (78 if wire else 84), cy, 12, wire)
        else:
            ink = WIRE if wire else KEYS
            p.path(f"M{g(cx - 58)},{g(cy - 13)} L{g(cx - 80)},{g(cy)} L{g(cx - 58)},{g(cy + 13)} Z",
                   stroke=ink, width=4)
            p.circle(cx, cy, 13, stroke=ink, width=4)
            p.rrect(cx + 58, cy - 12, 24, 24, 3, stroke=ink, width=4)
    else:
        if where == "top":
            camera(p, cx, cy, 10, wire)
        else:
            p.rrect(cx - 28, cy - 6, 56, 12, 6, **(dict(stroke=WIRE, width=3) if wire else dict(fill=KEYS)))
    return p


def outputs():
    out = {}
    for (family, kind), d in DEVICES.items():
        base = f"shell_{family}_{kind}"
        out[base + "_whole.svg"] = whole(d).svg()
        for where in ("top", "bottom"):
            out[f"{base}_{where}.svg"] = piece(family, kind, where, False).svg()
            out[f"{base}_{where}_wire.svg"] = piece(family, kind, where, True).svg()
    return out


def main():
    return write_or_check(OUT, outputs(), "tools/pictures/gen_shell_pictures.py", "shell pictures", "--check" in sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
