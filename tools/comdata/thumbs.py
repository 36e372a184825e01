"""Thumbnail pictures of the component kinds, one small drawing per kind.

Every picture is drawn from a few primitives in a 48 x 48 box, so that all
kinds share one line style. The wireframe style uses crisp thin lines with a
cyan accent; the sketch style uses thicker dark lines that wobble slightly,
as if drawn by hand, with grey accents.
"""

import math
import random

STYLES = {
    "wireframe": dict(stroke="#5F6B75", width=1.5, body="#FFFFFF", muted="#E3E7EA", accent="#41C7DB",
                      text="#9AA5AE", dark="#5F6B75", jitter=0.0),
    "sketch": dict(stroke="#333333", width=2.0, body="#FFFFFF", muted="#EDEDED", accent="#9A9A9A",
                   text="#777777", dark="#333333", jitter=0.7),
}


class Pen:
    def __init__(self, style, seed):
        self.s = STYLES[style]
        self.rnd = random.Random(seed)
        self.out = []

    def j(self, v):
        if not self.s["jitter"]:
            return v
        return v + self.rnd.uniform(-self.s["jitter"], self.s["jitter"])

    def seg(self, x1, y1, x2, y2):
        """One edge; in the sketch style a gentle curve through a wobbling midpoint."""
        if not self.s["jitter"]:
            return f"M{x1:g},{y1:g} L{x2:g},{y2:g}"
        mx, my = (x1 + x2) / 2 + self.rnd.uniform(-0.8, 0.8), (y1 + y2) / 2 + self.rnd.uniform(-0.8, 0.8)
        return f"M{self.j(x1):.1f},{self.j(y1):.1f} Q{mx:.1f},{my:.1f} {self.j(x2):.1f},{self.j(y2):.1f}"

    def colour(self, name):
        return self.s.get(name, name)

    def add(self, el):
        self.out.append(el)

    # --- primitives
    def rect(self, x, y, w, h, r=0, fill="body", stroke=True):
        sw = self.s["width"] if stroke else 0
        st = f' stroke="{self.s["stroke"]}" stroke-width="{sw:g}"' if stroke else ' stroke="none"'
        if fill != "none":
            self.add(f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" fill="{self.colour(fill)}"'
                     f' stroke="none"/>')
        if not stroke:
            return
        if r == 0 and self.s["jitter"]:
            d = " ".join(self.seg(*e) for e in ((x, y, x + w, y), (x + w, y, x + w, y + h),
                                                 (x + w, y + h, x, y + h), (x, y + h, x, y)))
            self.add(f'<path d="{d}" fill="none"{st}/>')
        else:
            self.add(f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" fill="none"{st}/>')

    def line(self, x1, y1, x2, y2, colour="stroke", width=None):
        w = width if width is not None else self.s["width"]
        self.add(f'<path d="{self.seg(x1, y1, x2, y2)}" fill="none" stroke="{self.colour(colour)}" '
                 f'stroke-width="{w:g}" stroke-linecap="round"/>')

    def poly(self, pts, closed=True, fill="none", colour="stroke"):
        d = "M" + " L".join(f"{self.j(x):.1f},{self.j(y):.1f}" for x, y in pts) + (" Z" if closed else "")
        self.add(f'<path d="{d}" fill="{self.colour(fill)}" stroke="{self.colour(colour)}" '
                 f'stroke-width="{self.s["width"]:g}" stroke-linejoin="round" stroke-linecap="round"/>')

    def circle(self, cx, cy, r, fill="body", stroke=True):
        st = f'stroke="{self.s["stroke"]}" stroke-width="{self.s["width"]:g}"' if stroke else 'stroke="none"'
        self.add(f'<circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="{self.colour(fill)}" {st}/>')

    def ellipse(self, cx, cy, rx, ry, fill="body"):
        self.add(f'<ellipse cx="{cx:g}" cy="{cy:g}" rx="{rx:g}" ry="{ry:g}" fill="{self.colour(fill)}" '
                 f'stroke="{self.s["stroke"]}" stroke-width="{self.s["width"]:g}"/>')

    def text(self, x, y, w, colour="text"):
        """A line of text, drawn as a short bar."""
        self.add(f'<path d="{self.seg(x, y, x + w, y)}" stroke="{self.colour(colour)}" stroke-width="2.5" '
                 f'stroke-linecap="round" fill="none"/>')

    def arc(self, cx, cy, r, a0, a1, colour="stroke", width=None):
        w = width if width is not None else self.s["width"]
        x0, y0 = cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0))
        x1, y1 = cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1))
        large = 1 if (a1 - a0) % 360 > 180 else 0
        self.add(f'<path d="M{x0:.1f},{y0:.1f} A{r:g},{r:g} 0 {large} 1 {x1:.1f},{y1:.1f}" fill="none" '
                 f'stroke="{self.colour(colour)}" stroke-width="{w:g}" stroke-linecap="round"/>')

    def svg_box(self, w, h):
        """The drawing as a picture of w x h pixels, drawn in its own pixels."""
        body = "\n  ".join(self.out)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w:g}" height="{h:g}" viewBox="0 0 {w:g} {h:g}">\n'
                f'  {body}\n</svg>\n')

    def svg(self, size=48):
        body = "\n  ".join(self.out)
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 48 48">\n'
                f'  {body}\n</svg>\n')


# ---- small building blocks shared by several kinds
def lines_of_text(p, x, y, n, w=20, step=6):
    for i in range(n):
        p.text(x, y + i * step, w - (i % 2) * 6)


def check(p, x, y, s=6, colour="stroke"):
    p.poly([(x, y + s * 0.5), (x + s * 0.4, y + s), (x + s, y)], closed=False, colour=colour)


def triangle_down(p, cx, cy, s=3, fill="dark"):
    p.poly([(cx - s, cy - s / 2), (cx + s, cy - s / 2), (cx, cy + s / 2)], fill=fill)


def device_frame(p, w, h, r, screen_inset, home):
    x, y = (48 - w) / 2, (48 - h) / 2
    p.rect(x, y, w, h, r, fill="muted")
    p.rect(x + screen_inset[0], y + screen_inset[1], w - 2 * screen_inset[0], h - screen_inset[1] - screen_inset[2],
           0, fill="body")
    if home:
        p.circle(24, y + h - screen_inset[2] / 2, 1.8, fill="body")


def draw(p, key):
    R, L, T, C = p.rect, p.line, p.text, p.circle
    if key == "button":
        R(6, 16, 36, 16, 4); T(16, 24, 16)
    elif key == "label":
        T(8, 20, 32, "dark"); T(8, 28, 22)
    elif key == "textarea":
        R(6, 8, 36, 32, 1); lines_of_text(p, 10, 15, 4, 26)
    elif key == "shape":
        R(8, 10, 32, 28, 0, fill="muted")
    elif key == "circle":
        C(24, 24, 15, fill="muted")
    elif key == "line":
        L(8, 38, 40, 10)
    elif key == "icon":
        p.poly([(24, 8), (28.5, 18), (39, 19), (31, 26), (33.5, 37), (24, 31.5), (14.5, 37), (17, 26), (9, 19), (19.5, 18)],
               fill="muted")
    elif key == "image":
        R(6, 9, 36, 30, 0); L(6, 9, 42, 39); L(42, 9, 6, 39)
    elif key == "textinput":
        R(5, 16, 38, 16, 1); L(10, 20, 10, 28, "accent")
    elif key == "hotspot":
        R(8, 8, 32, 32, 0, fill="accent"); p.poly([(20, 18), (20, 34), (24, 30), (28, 37), (31, 35), (27, 28), (32, 28)], fill="body")
    elif key == "hrule":
        L(6, 24, 42, 24)
    elif key == "vrule":
        L(24, 6, 24, 42)
    elif key == "checkbox":
        R(7, 17, 14, 14, 1); check(p, 10, 20, 8); T(26, 24, 15)
    elif key == "checkboxgroup":
        for i, y in enumerate((8, 20, 32)):
            R(7, y, 9, 9, 1)
            if i != 1:
                check(p, 9, y + 2, 5)
            T(21, y + 4.5, 18)
    elif key == "labeltextinput":
        T(4, 24, 10, "dark"); R(18, 16, 26, 16, 1)
    elif key == "radio":
        C(14, 24, 7); C(14, 24, 3, fill="dark", stroke=False); T(26, 24, 15)
    elif key == "radiogroup":
        for i, y in enumerate((12.5, 24.5, 36.5)):
            C(12, y, 4.5)
            if i == 0:
                C(12, y, 2, fill="dark", stroke=False)
            T(21, y, 18)
    elif key == "combobox":
        R(5, 16, 38, 16, 1); L(33, 16, 33, 32); triangle_down(p, 38, 24, 2.5); T(9, 24, 18)
    elif key == "list":
        R(8, 5, 32, 38, 0)
        for i in range(4):
            if i % 2:
                R(9, 6 + i * 9.25, 30, 9.25, 0, fill="muted", stroke=False)
            T(12, 10.5 + i * 9.25, 20)
    elif key == "buttonbar":
        R(3, 17, 42, 14, 2); L(17, 17, 17, 31); L(31, 17, 31, 31)
        R(17, 17, 14, 14, 0, fill="accent", stroke=False); T(6, 24, 8); T(20, 24, 8, "body"); T(34, 24, 8)
    elif key == "menu":
        R(10, 5, 28, 38, 0)
        for i, y in enumerate((11, 18, 31, 38)):
            T(14, y, 18)
        L(12, 24.5, 36, 24.5)
    elif key == "menubar":
        R(3, 17, 42, 14, 0); T(6, 24, 8); T(18, 24, 8); T(30, 24, 8)
    elif key == "tooltip":
        p.poly([(6, 12), (42, 12), (42, 30), (22, 30), (16, 37), (16, 30), (6, 30)], fill="body"); T(11, 21, 24)
    elif key == "stepper":
        R(8, 14, 32, 20, 1); L(30, 14, 30, 34); L(30, 24, 40, 24)
        p.poly([(32, 21), (35, 17), (38, 21)], fill="dark"); p.poly([(32, 27), (35, 31), (38, 27)], fill="dark"); T(12, 24, 12)
    elif key == "datepicker":
        R(4, 16, 40, 16, 1); T(8, 24, 18); R(31, 19, 10, 10, 0, fill="muted"); L(31, 22, 41, 22)
    elif key == "colorpicker":
        R(10, 10, 28, 28, 2, fill="accent"); triangle_down(p, 33, 33, 2.5, "body")
    elif key == "iconbutton":
        C(24, 24, 15); p.poly([(21, 16), (29, 24), (21, 32)], closed=False)
    elif key == "iconlabel":
        R(15, 7, 18, 18, 2, fill="muted"); T(14, 33, 20, "dark")
    elif key == "hslider":
        L(6, 24, 42, 24, "text"); L(6, 24, 20, 24, "accent", 3); p.poly([(17, 18), (23, 18), (23, 26), (20, 30), (17, 26)], fill="body")
    elif key == "vslider":
        L(24, 6, 24, 42, "text"); L(24, 28, 24, 42, "accent", 3); p.poly([(18, 25), (18, 31), (26, 31), (30, 28), (26, 25)], fill="body")
    elif key == "modal":
        R(4, 8, 40, 32, 0, fill="#555555"); R(14, 16, 20, 16, 1, fill="body")
    elif key == "progress":
        R(5, 19, 38, 10, 2); R(6, 20, 22, 8, 1, fill="accent", stroke=False)
    elif key == "circleprogress":
        p.arc(24, 24, 14, 0, 359.9, "muted", 5); p.arc(24, 24, 14, -90, 150, "accent", 5); T(19, 24, 10, "dark")
    elif key == "search":
        R(4, 16, 40, 16, 8); C(14, 24, 4, fill="none"); L(17, 27, 20, 30); T(24, 24, 14)
    elif key == "alert":
        R(5, 9, 38, 30, 4); T(10, 16, 18, "dark"); T(10, 23, 26); L(5, 30, 43, 30); L(24, 30, 24, 39); T(10, 34.5, 10); T(29, 34.5, 10)
    elif key == "linkbar":
        T(3, 24, 10, "#945308"); L(16, 18, 16, 30); T(19, 24, 10, "#945308"); L(32, 18, 32, 30); T(35, 24, 10, "#945308")
    elif key == "link":
        T(8, 22, 32, "#9C6C0E"); L(8, 27, 40, 27, "#9C6C0E", 1)
    elif key == "breadcrumbs":
        T(3, 24, 8, "#A96B25"); p.poly([(14, 21), (17, 24), (14, 27)], closed=False)
        T(20, 24, 8, "#A96B25"); p.poly([(31, 21), (34, 24), (31, 27)], closed=False); T(37, 24, 7)
    elif key == "tree":
        L(10, 10, 10, 36, "text", 1); L(10, 20, 16, 20, "text", 1); L(10, 36, 16, 36, "text", 1)
        triangle_down(p, 10, 9, 2.5); T(16, 9, 20, "dark"); T(19, 20, 18); T(19, 28, 16); T(19, 36, 18)
    elif key == "sitemap":
        R(18, 6, 12, 9, 1); R(5, 31, 12, 9, 1); R(31, 31, 12, 9, 1); L(24, 15, 24, 23); L(11, 23, 37, 23); L(11, 23, 11, 31); L(37, 23, 37, 31)
    elif key == "datagrid":
        R(4, 8, 40, 32, 0); R(5, 9, 38, 7, 0, fill="muted", stroke=False); L(4, 16, 44, 16); L(4, 24, 44, 24); L(4, 32, 44, 32); L(17, 8, 17, 40); L(30, 8, 30, 40)
    elif key in ("avatar", "avatarmobile"):
        C(24, 24, 16, fill="muted"); C(24, 19, 6, fill="body"); p.arc(24, 37, 10, 200, 340)
    elif key == "vsplitter":
        R(20, 5, 8, 38, 0, fill="muted"); L(22, 22, 26, 22); L(22, 24.5, 26, 24.5); L(22, 27, 26, 27)
    elif key == "hsplitter":
        R(5, 20, 38, 8, 0, fill="muted"); L(21, 22, 21, 26); L(23.5, 22, 23.5, 26); L(26, 22, 26, 26)
    elif key == "groupbox":
        R(5, 12, 38, 30, 2); R(9, 8, 18, 8, 0, fill="body", stroke=False); T(11, 12, 14, "dark")
    elif key == "hscroll":
        R(4, 19, 40, 10, 5); R(12, 20.5, 14, 7, 3.5, fill="muted")
    elif key == "vscroll":
        R(19, 4, 10, 40, 5); R(20.5, 12, 7, 14, 3.5, fill="muted")
    elif key == "pagecontrol":
        for i, x in enumerate((12, 18, 24, 30, 36)):
            C(x, 24, 2.3, fill="accent" if i == 3 else "muted", stroke=False)
    elif key == "vtabbar":
        R(16, 6, 27, 36, 0); R(5, 6, 11, 10, 0, fill="accent"); R(5, 16, 11, 10, 0, fill="muted"); R(5, 26, 11, 10, 0, fill="muted")
    elif key == "tab":
        R(4, 16, 40, 26, 0); R(4, 8, 13, 8, 1, fill="body"); R(17, 8, 13, 8, 1, fill="muted"); R(30, 8, 13, 8, 1, fill="muted")
    elif key == "accordion":
        R(8, 5, 32, 38, 0); R(8, 5, 32, 8, 0, fill="muted"); R(8, 13, 32, 8, 0, fill="accent"); R(8, 35, 32, 8, 0, fill="muted")
    elif key == "titlewindow":
        R(4, 7, 40, 34, 1); R(4, 7, 40, 8, 0, fill="muted"); T(7, 11, 12, "dark"); L(34, 9.5, 37, 12.5, "dark", 1); L(37, 9.5, 34, 12.5, "dark", 1)
    elif key == "browser":
        R(4, 6, 40, 36, 2); L(4, 15, 44, 15); R(12, 8.5, 28, 4.5, 2, fill="muted"); C(7.5, 10.75, 1.2, fill="dark", stroke=False)
    elif key == "iphone":
        device_frame(p, 24, 42, 5, (2.5, 6, 6), True)
    elif key == "android":
        device_frame(p, 24, 42, 3, (2.5, 5, 5), False); L(20, 42, 28, 42)
    elif key == "ipad":
        device_frame(p, 34, 42, 4, (3, 4.5, 5), True)
    elif key == "tablet":
        device_frame(p, 34, 42, 2, (3, 3.5, 3.5), False)
    elif key == "tableview":
        R(8, 5, 32, 38, 0)
        for i in range(4):
            T(11, 10 + i * 9.5, 16); p.poly([(33, 7.5 + i * 9.5), (35.5, 10 + i * 9.5), (33, 12.5 + i * 9.5)], closed=False)
            if i:
                L(8, 5 + i * 9.5, 40, 5 + i * 9.5, "text", 1)
    elif key == "textfield":
        L(5, 30, 33, 30); T(7, 24, 14); p.poly([(37, 20), (44, 24), (37, 28)], fill="accent")
    elif key == "tabs":
        R(3, 16, 42, 16, 0); T(6, 24, 8); T(20, 24, 8); T(34, 24, 8); L(17, 30, 31, 30, "accent", 3)
    elif key == "switch":
        R(6, 17, 36, 14, 2, fill="muted"); R(24, 18.5, 16.5, 11, 1.5, fill="accent", stroke=False)
    elif key == "switchios":
        R(8, 15, 32, 18, 9, fill="accent"); C(31, 24, 7.5, fill="body")
    elif key == "slider":
        L(5, 24, 43, 24, "text"); L(5, 24, 22, 24, "accent", 3); C(22, 24, 5, fill="body")
    elif key == "scopebar":
        R(3, 17, 42, 14, 7); R(3, 17, 14, 14, 7, fill="accent"); L(17, 17, 17, 31); L(31, 17, 31, 31); T(21, 24, 6); T(35, 24, 6)
    elif key == "spinner":
        R(6, 8, 36, 32, 2); R(7, 19, 34, 10, 0, fill="muted", stroke=False); T(12, 13, 24); T(12, 24, 24, "dark"); T(12, 35, 24)
    elif key == "alarmicon":
        R(9, 11, 28, 28, 6, fill="muted"); C(36, 12, 6, fill="#E5484D", stroke=False); T(34, 12, 4, "body")
    elif key == "topactionbar":
        R(3, 14, 42, 20, 0, fill="muted"); p.poly([(10, 20), (7, 24), (10, 28)], closed=False); T(14, 24, 14, "dark")
        C(39, 19.5, 1, fill="dark", stroke=False); C(39, 24, 1, fill="dark", stroke=False); C(39, 28.5, 1, fill="dark", stroke=False)
    elif key == "contextbar":
        R(3, 14, 42, 20, 0); check(p, 7, 20, 8); L(18, 17, 18, 31); R(23, 20, 6, 8, 0, fill="none"); R(33, 20, 8, 8, 1, fill="none")
    elif key == "popover":
        R(4, 12, 40, 16, 3, fill="#444444"); p.poly([(21, 28), (24, 33), (27, 28)], fill="#444444"); T(8, 20, 8, "body"); T(20, 20, 8, "body"); T(32, 20, 8, "body")
    elif key in ("statusbar", "statusbarios"):
        R(3, 18, 42, 12, 0, fill="muted"); T(6, 24, 6, "dark"); T(20, 24, 8, "dark")
        R(36, 21.5, 6, 5, 1, fill="dark", stroke=False)
    elif key == "navbar":
        R(3, 14, 42, 20, 0, fill="muted"); p.poly([(10, 20), (7, 24), (10, 28)], closed=False); T(18, 24, 12, "dark"); T(36, 24, 5)
    elif key == "keyboard":
        R(3, 10, 42, 28, 2, fill="muted")
        for row, (y, n) in enumerate(((13, 7), (20, 6), (27, 5))):
            w = 36 / 7 - 1
            x0 = 24 - n * (w + 1) / 2
            for i in range(n):
                R(x0 + i * (w + 1), y, w, 5, 0.8, fill="body", stroke=False)
        R(14, 33, 20, 3.5, 0.8, fill="body", stroke=False)
    elif key == "pointy":
        p.poly([(5, 24), (13, 16), (43, 16), (43, 32), (13, 32)], fill="body"); T(18, 24, 18)
    elif key == "timepicker":
        R(6, 6, 36, 36, 2)
        for x in (11, 23, 35):
            T(x - 3, 14, 6); T(x - 3, 24, 6, "dark"); T(x - 3, 34, 6)
        L(6, 19, 42, 19, "text", 1); L(6, 29, 42, 29, "text", 1)
    elif key == "letters":
        R(19, 4, 10, 40, 5, fill="muted")
        for i in range(6):
            T(22, 9 + i * 6, 4, "dark")
    elif key == "quickcontact":
        R(8, 4, 32, 40, 2); R(8, 4, 32, 20, 0, fill="muted"); C(24, 14, 5, fill="body"); T(12, 29, 20, "dark"); T(12, 35, 14); T(12, 40, 18)
    elif key == "qrcode":
        R(7, 7, 34, 34, 0)
        for x, y in ((10, 10), (30, 10), (10, 30)):
            R(x, y, 8, 8, 0, fill="none"); R(x + 2.5, y + 2.5, 3, 3, 0, fill="dark", stroke=False)
        for x, y in ((22, 12), (25, 22), (22, 28), (30, 31), (34, 25), (27, 35), (35, 36), (15, 23)):
            R(x, y, 3, 3, 0, fill="dark", stroke=False)
    elif key == "calendar":
        R(5, 7, 38, 34, 1); R(5, 7, 38, 7, 0, fill="muted")
        for r in range(3):
            for c in range(5):
                C(10 + c * 7, 20 + r * 7, 1.2, fill="accent" if (r, c) == (1, 2) else "dark", stroke=False)
    elif key == "volume":
        p.poly([(8, 21), (12, 21), (17, 16), (17, 32), (12, 27), (8, 27)], fill="muted"); p.arc(19, 24, 6, -45, 45); p.arc(19, 24, 11, -45, 45)
        L(32, 31, 42, 17, "text")
    elif key == "video":
        R(4, 8, 40, 32, 1); p.poly([(20, 16), (30, 22), (20, 28)], fill="muted"); L(4, 34, 44, 34); L(8, 37, 22, 37, "accent", 2)
    elif key == "media":
        R(4, 15, 40, 18, 3); p.poly([(10, 20), (10, 28), (16, 24)], fill="dark"); R(21, 20, 2.5, 8, 0, fill="dark", stroke=False)
        R(25.5, 20, 2.5, 8, 0, fill="dark", stroke=False); p.poly([(32, 20), (32, 28), (36, 24)], fill="dark"); p.poly([(36, 20), (36, 28), (40, 24)], fill="dark")
    elif key == "map":
        p.poly([(5, 11), (17, 7), (31, 11), (43, 7), (43, 37), (31, 41), (17, 37), (5, 41)], fill="muted")
        L(17, 7, 17, 37, "text", 1); L(31, 11, 31, 41, "text", 1); C(25, 21, 4, fill="accent")
    elif key == "coverflow":
        p.poly([(3, 17), (12, 14), (12, 34), (3, 31)], fill="muted"); p.poly([(45, 17), (36, 14), (36, 34), (45, 31)], fill="muted")
        R(14, 11, 20, 26, 0, fill="body")
    elif key == "edittoolbar":
        R(3, 16, 42, 16, 1); R(7, 20, 7, 8, 0, fill="none"); L(19, 20, 26, 28); L(26, 20, 19, 28); R(31, 20, 8, 8, 1, fill="muted")
    elif key == "formattoolbar":
        R(3, 16, 42, 16, 1); T(7, 24, 4, "dark"); L(16, 20, 14, 28, "dark"); L(21, 28, 26, 28, "dark"); L(31, 21, 41, 21); L(31, 24, 38, 24); L(31, 27, 41, 27)
    elif key == "columnchart":
        L(6, 6, 6, 42); L(6, 42, 42, 42); R(10, 28, 6, 14, 0, fill="muted"); R(19, 18, 6, 24, 0, fill="accent"); R(28, 10, 6, 32, 0, fill="muted"); R(36, 22, 5, 20, 0, fill="muted")
    elif key == "barchart":
        L(6, 6, 6, 42); L(6, 42, 42, 42); R(6, 9, 14, 6, 0, fill="muted"); R(6, 18, 24, 6, 0, fill="accent"); R(6, 27, 32, 6, 0, fill="muted"); R(6, 35, 20, 5, 0, fill="muted")
    elif key == "linechart":
        L(6, 6, 6, 42); L(6, 42, 42, 42); p.poly([(8, 34), (16, 22), (24, 28), (32, 14), (41, 20)], closed=False, colour="accent")
        p.poly([(8, 38), (18, 32), (28, 36), (40, 28)], closed=False)
    elif key == "piechart":
        C(24, 24, 16, fill="muted"); p.poly([(24, 24), (24, 8), (24 + 16 * math.sin(math.radians(110)), 24 - 16 * math.cos(math.radians(110)))], closed=True, fill="accent")
    elif key == "sticky":
        p.poly([(8, 8), (40, 8), (40, 32), (32, 40), (8, 40)], fill="#BFEAF9"); p.poly([(40, 32), (32, 32), (32, 40)], closed=False)
        R(18, 5, 12, 6, 0, fill="muted"); lines_of_text(p, 12, 18, 3, 22)
    elif key == "arrow":
        L(8, 40, 38, 10); p.poly([(30, 10), (38, 10), (38, 18)], closed=False)
    elif key == "callout":
        C(24, 22, 12, fill="#9FE8FF"); p.poly([(18, 32), (16, 41), (26, 33)], fill="#9FE8FF"); T(21, 22, 6, "dark")
    elif key == "hcurly":
        p.add(f'<path d="M6,18 Q6,24 14,24 L20,24 Q24,24 24,30 Q24,24 28,24 L34,24 Q42,24 42,18" fill="none" '
              f'stroke="{p.s["stroke"]}" stroke-width="{p.s["width"]:g}" stroke-linecap="round"/>')
    elif key == "vcurly":
        p.add(f'<path d="M18,6 Q24,6 24,14 L24,20 Q24,24 30,24 Q24,24 24,28 L24,34 Q24,42 18,42" fill="none" '
              f'stroke="{p.s["stroke"]}" stroke-width="{p.s["width"]:g}" stroke-linecap="round"/>')
    elif key == "graffiti":
        p.add(f'<path d="M7,34 C12,10 18,12 20,26 S28,40 32,22 S40,10 42,16" fill="none" stroke="{p.s["stroke"]}" '
              f'stroke-width="{p.s["width"]:g}" stroke-linecap="round"/>')
    elif key == "redx":
        L(10, 10, 38, 38, "#E5484D", 3); L(38, 10, 10, 38, "#E5484D", 3)
    elif key == "scratchout":
        T(8, 20, 30, "dark"); T(8, 28, 24, "dark")
        p.poly([(6, 30), (14, 16), (18, 30), (26, 16), (30, 30), (38, 16), (42, 26)], closed=False, colour="#E5484D")
    elif key == "popupmenu":
        R(6, 20, 36, 22, 2); T(10, 26, 20); T(10, 32, 24); T(10, 38, 16); p.poly([(8, 6), (8, 16), (11, 13), (13.5, 18), (15, 17), (13, 12), (17, 12)], fill="body")
    elif key == "alertwindow":
        R(3, 3, 42, 42, 0, fill="#888888", stroke=False); R(9, 13, 30, 22, 3, fill="body"); T(14, 20, 20, "dark"); L(9, 28, 39, 28); T(17, 31.5, 14, "accent")
    elif key == "drawer":
        R(4, 5, 40, 38, 0, fill="muted"); R(4, 5, 22, 38, 0, fill="body"); T(8, 12, 12); T(8, 19, 14); T(8, 26, 10); L(26, 5, 26, 43)
    elif key == "popuppanel":
        R(5, 5, 38, 38, 0, fill="none"); R(11, 13, 26, 22, 2, fill="body"); T(15, 20, 14, "dark"); T(15, 27, 18)
    elif key == "carousel":
        R(6, 10, 36, 24, 1); L(6, 10, 42, 34, "text", 1); L(42, 10, 6, 34, "text", 1)
        C(19, 39, 1.6, fill="accent", stroke=False); C(24, 39, 1.6, fill="muted", stroke=False); C(29, 39, 1.6, fill="muted", stroke=False)
    elif key == "contentpanel":
        R(5, 8, 38, 32, 1); R(8, 11, 32, 11, 0, fill="muted"); R(8, 25, 15, 12, 0, fill="muted"); R(25, 25, 15, 12, 0, fill="muted")
    elif key == "scrollview":
        R(5, 5, 38, 38, 0); R(37, 6, 5, 36, 2.5, fill="muted", stroke=False); R(37.5, 9, 4, 12, 2, fill="accent", stroke=False); lines_of_text(p, 9, 12, 5, 24)
    elif key == "panel":
        R(10, 6, 32, 28, 0, fill="muted"); R(6, 14, 32, 28, 0, fill="body"); T(10, 22, 16, "dark"); T(10, 29, 20)
    elif key == "topfield":
        R(8, 4, 32, 40, 3); R(8, 4, 32, 10, 0, fill="accent"); T(12, 9, 12, "body")
    elif key == "bottomfield":
        R(8, 4, 32, 40, 3); R(8, 34, 32, 10, 0, fill="accent"); T(12, 39, 4, "body"); T(22, 39, 4, "body"); T(32, 39, 4, "body")
    elif key == "bigtitle":
        p.add(f'<path d="M10,14 L30,14 M20,14 L20,36" stroke="{p.s["dark"]}" stroke-width="5" stroke-linecap="round" fill="none"/>')
        T(32, 30, 7)
    elif key == "subtitle":
        p.add(f'<path d="M12,17 L26,17 M19,17 L19,32" stroke="{p.s["dark"]}" stroke-width="3.5" stroke-linecap="round" fill="none"/>')
        T(29, 28, 8)
    elif key == "form":
        T(6, 10, 9, "dark"); R(18, 6, 24, 8, 1); T(6, 21, 9, "dark"); R(18, 17, 8, 8, 1); check(p, 19.5, 18.5, 5)
        T(6, 32, 9, "dark"); R(18, 28, 24, 8, 1); triangle_down(p, 38, 32, 2); R(26, 39, 16, 6, 2, fill="accent")
    elif key == "webcam":
        C(24, 20, 12, fill="muted"); C(24, 20, 5, fill="body"); p.poly([(16, 42), (20, 31), (28, 31), (32, 42)], fill="body")
    else:
        raise KeyError(key)


def thumbnail(key, style, size=48):
    p = Pen(style, seed=key)
    draw(p, key)
    return p.svg(size)


# ---- shared glyphs and skin pictures, drawn in the same style
def glyph(name, style):
    p = Pen(style, seed=name)
    if name == "separator":
        p.poly([(20, 14), (30, 24), (20, 34)], closed=False)
    elif name == "HRule":
        p.line(4, 24, 44, 24)
    elif name == "CheckMark":
        check(p, 12, 14, 22)
    elif name == "RectangleUp":
        p.rect(6, 6, 36, 36, 0)
    elif name == "Dot":
        p.circle(24, 24, 6, fill="dark", stroke=False)
    elif name == "roundRectangle":
        p.rect(6, 10, 36, 28, 8)
    elif name == "HLine_1":
        p.line(0, 24, 48, 24, width=1)
    elif name == "VLine_1":
        p.line(24, 0, 24, 48, width=1)
    elif name == "Icon":
        draw(p, "icon")
    else:
        raise KeyError(name)
    return p.svg()


GLYPHS = ["separator", "HRule", "CheckMark", "RectangleUp", "Dot", "roundRectangle", "HLine_1", "VLine_1"]
