"""The pictures the component kinds draw with (skins, nine-slice frames,
tracks, thumbs, icons, device frames), in the line style of the thumbnails.

Each picture is registered with its size in pixels for each style and a
drawing function; the size is the one the kinds rely on (the nine-slice
rectangles of the catalogue lie inside it, frames match the default size of
their kind). Rules that keep the kinds' recolouring sound:

- pictures a kind recolours (icons, frames, tracks, bars) are strokes and
  fills on a transparent ground, never a white fill, since every opaque pixel
  takes the new colour;
- frames drawn as nine slices keep their middle open (transparent) and their
  lines inside the slice margins.
"""

import math
import random

from thumbs import Pen

RED = "#E5484D"

ASSETS = {}


def asset(name, sketch, wireframe=None):
    """Registers a drawing under a file name (letter case does not count)."""
    def wrap(fn):
        ASSETS[name.lower()] = (name, {"sketch": sketch, "wireframe": wireframe or sketch}, fn)
        return fn
    return wrap


def pen(style, seed, width=None):
    p = Pen(style, seed=seed)
    p.s = dict(p.s)
    if width is not None:
        p.s["width"] = width
    return p


def picture(name, style):
    """(file name, width, height, SVG text) of a registered picture."""
    key = name.lower()
    if key.endswith(".png"):
        key = key[:-4]
    stored, sizes, fn = ASSETS[key]
    w, h = sizes[style]
    # Small pictures are mostly icons that the kinds recolour, and recolouring
    # takes only fully opaque pixels: two-pixel strokes keep a solid core.
    p = pen(style, seed=stored, width=2 if max(w, h) <= 48 else None)
    fn(p, w, h, style)
    return stored, w, h, p.svg_box(w, h)


def thin(p):
    """A one-pixel line width for small frames (crisp in the wireframe style)."""
    return 1 if not p.s["jitter"] else 2


def stroke_attr(p, colour="stroke", width=None):
    w = width if width is not None else p.s["width"]
    return f'stroke="{p.colour(colour)}" stroke-width="{w:g}"'


def path(p, d, fill="none", colour="stroke", width=None, extra=""):
    st = stroke_attr(p, colour, width) if colour != "none" else 'stroke="none"'
    p.add(f'<path d="{d}" fill="{p.colour(fill)}" {st} stroke-linecap="round" stroke-linejoin="round"{extra}/>')


def frame(p, x, y, w, h, r=0, fill="none", width=None):
    """An outline rectangle whose stroke stays inside (x, y, w, h)."""
    lw = width if width is not None else thin(p)
    old = p.s["width"]
    p.s["width"] = lw
    p.rect(x + lw / 2, y + lw / 2, w - lw, h - lw, r, fill=fill)
    p.s["width"] = old


def bar(p, x, y, w, h, fill, r=0):
    p.add(f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" fill="{p.colour(fill)}" stroke="none"/>')


def text_bar(p, x, y, w, colour="text", width=2.5):
    p.add(f'<path d="{p.seg(x, y, x + w, y)}" stroke="{p.colour(colour)}" stroke-width="{width:g}" '
          f'stroke-linecap="round" fill="none"/>')


def triangle(p, pts, fill="dark"):
    d = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts) + " Z"
    p.add(f'<path d="{d}" fill="{p.colour(fill)}" stroke="none"/>')


def placeholder(p, x, y, w, h):
    """The crossed box that stands for a picture the user supplies."""
    p.rect(x, y, w, h, 0, fill="none")
    p.line(x, y, x + w, y + h, "text")
    p.line(x + w, y, x, y + h, "text")


# ------------------------------------------------------------------ frames and slices

@asset("Canvas", (190, 130), (40, 23))
def _canvas(p, w, h, st):
    # The box frame of lists, combo boxes and forms: a thin outline, open middle.
    frame(p, 0, 0, w, h, 0 if st == "wireframe" else 2)


@asset("TitleWindow", (42, 30))
def _title_window(p, w, h, st):
    frame(p, 0, 0, w, h, 1)
    p.line(2, h - 0.5, w - 1, h - 0.5, "muted", 1)


@asset("roundRectangle", (70, 40))
def _round_rectangle(p, w, h, st):
    # Corners stay inside the slices of the alert (20, 12, 50, 28) and the scope bar (30, 15, 40, 25).
    frame(p, 0, 0, w, h, 9, width=p.s["width"])


@asset("rectangleUp", (32, 32))
def _rectangle_up(p, w, h, st):
    frame(p, 2, 2, w - 4, h - 4, 0, width=p.s["width"])


@asset("Circle", (32, 32))
def _circle(p, w, h, st):
    p.circle(w / 2, h / 2, w / 2 - 2.5, fill="none")


@asset("HLine_1", (3, 1))
def _hline1(p, w, h, st):
    bar(p, 0, 0, w, h, "text")


@asset("VLine_1", (1, 24))
def _vline1(p, w, h, st):
    bar(p, 0, 0, w, h, "stroke")


@asset("VRule", (4, 24), (3, 24))
def _vrule(p, w, h, st):
    # One transparent pixel on each side: the popover copies the middle only.
    bar(p, 1, 0, w - 2, h, "stroke")


@asset("verticalLine", (2, 24), (1, 24))
def _vertical_line(p, w, h, st):
    bar(p, 0, 0, w, h, "text")


@asset("hline", (100, 6))
def _hline(p, w, h, st):
    if st == "sketch":
        p.line(1, h - 2, w - 1, h - 2.5)
    else:
        bar(p, 0, h - 1, w, 1, "stroke")


@asset("vtab_right_fill", (16, 32))
def _vtab_right_fill(p, w, h, st):
    path(p, f"M0,1 L{w - 6},1 Q{w - 1},1 {w - 1},6 L{w - 1},{h - 6} Q{w - 1},{h - 1} {w - 6},{h - 1} L0,{h - 1}",
         fill="muted", width=thin(p))


@asset("TextField", (40, 8))
def _text_field(p, w, h, st):
    # An underline with raised ends; the first and last five pixels keep their size.
    lw = 2 if st == "sketch" else 1
    bar(p, 0, h - lw, w, lw, "stroke")
    bar(p, 0, h - 5, lw, 5, "stroke")
    bar(p, w - lw, h - 5, lw, 5, "stroke")


@asset("Spinner", (194, 20), (200, 24))
def _spinner(p, w, h, st):
    # A select field: an underline (sketch) or a box (wireframe) with the drop arrow in the corner.
    if st == "sketch":
        p.line(1, h - 2, w - 1, h - 2)
        p.line(1, h - 6, 1, h - 1)
        triangle(p, [(w - 9, h - 4), (w - 3, h - 4), (w - 3, h - 10)], "stroke")
    else:
        frame(p, 0, 0, w, h, 2)
        triangle(p, [(w - 10, h / 2 - 2), (w - 4, h / 2 - 2), (w - 7, h / 2 + 2)], "stroke")


@asset("searchbox", (120, 24))
def _searchbox(p, w, h, st):
    frame(p, 0, 0, w, h, h / 2, width=p.s["width"])


@asset("searchbox_disabled", (120, 24))
def _searchbox_disabled(p, w, h, st):
    lw = p.s["width"]
    p.add(f'<rect x="{lw / 2:g}" y="{lw / 2:g}" width="{w - lw:g}" height="{h - lw:g}" rx="{h / 2 - lw / 2:g}" '
          f'fill="none" stroke="{p.colour("text")}" stroke-width="{lw:g}" stroke-dasharray="4 3"/>')


@asset("searchbox_fill", (120, 24))
def _searchbox_fill(p, w, h, st):
    frame(p, 0, 0, w, h, h / 2, fill="muted", width=p.s["width"])


@asset("callOut", (31, 36), (33, 39))
def _callout(p, w, h, st):
    # A round bubble whose tail points down-left; the kind fills the body over it.
    r = w / 2 - 1.5
    cx, cy = w / 2, w / 2
    a0, a1 = math.radians(110), math.radians(150)
    x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
    path(p, f"M{x0:.1f},{y0:.1f} A{r:g},{r:g} 0 1 0 {x1:.1f},{y1:.1f} L2,{h - 1.5} Z")


@asset("stickyNote", (109, 123))
def _sticky_note(p, w, h, st):
    p.poly([(1, 1), (w - 1, 1), (w - 1, h - 16), (w - 16, h - 1), (1, h - 1)], fill="#BFEAF9")
    p.poly([(w - 1, h - 16), (w - 16, h - 16), (w - 16, h - 1)], closed=False)


@asset("stickyNoteTab", (42, 22), (43, 22))
def _sticky_note_tab(p, w, h, st):
    # A strip of tape holding the note.
    if st == "sketch":
        p.add(f'<path d="M2,4 L{w - 3},1 L{w - 1},{h - 5} L4,{h - 2} Z" fill="#D9D9D9" fill-opacity="0.8" '
              f'{stroke_attr(p, "text", 1)}/>')
    else:
        p.add(f'<rect x="1.5" y="1.5" width="{w - 3}" height="{h - 3}" fill="#E3E7EA" fill-opacity="0.85" '
              f'{stroke_attr(p, "text", 1)}/>')


@asset("alarmIcon", (60, 60))
def _alarm_icon(p, w, h, st):
    # The app-icon frame; its corners stay inside the ten-pixel slices.
    frame(p, 2, 2, w - 4, h - 4, 8, width=p.s["width"])


@asset("alarm", (40, 40))
def _alarm(p, w, h, st):
    p.circle(w / 2, h / 2, w / 2 - 1, fill=RED, stroke=False)


@asset("horizontalScrollbar", (59, 14))
def _hscrollbar(p, w, h, st):
    lw = thin(p)
    frame(p, 0, 0, w, h, 2, width=lw)
    # The arrows' separators lie inside the end slices (left 13 or 14, right from 45): the middle,
    # stretched along the bar, holds only the trough.
    bar(p, 13 - lw, 0, lw, h, "stroke")
    bar(p, 45, 0, lw, h, "stroke")
    triangle(p, [(9, 4), (9, 10), (5, 7)])
    triangle(p, [(w - 9, 4), (w - 9, 10), (w - 5, 7)])


@asset("verticalScrollbar", (14, 59))
def _vscrollbar(p, w, h, st):
    lw = thin(p)
    frame(p, 0, 0, w, h, 2, width=lw)
    # As the horizontal bar's: the separators inside the end slices (top 14, bottom from 46).
    bar(p, 0, 13 - lw, w, lw, "stroke")
    bar(p, 0, 46, w, lw, "stroke")
    triangle(p, [(4, 9), (10, 9), (7, 5)])
    triangle(p, [(4, h - 9), (10, h - 9), (7, h - 5)])


@asset("horizontalScrollbar_thumb", (21, 8), (21, 10))
def _hscroll_thumb(p, w, h, st):
    frame(p, 0, 0, w, h, h / 2, fill="muted", width=1)


@asset("verticalScrollbar_thumb", (8, 21), (10, 21))
def _vscroll_thumb(p, w, h, st):
    frame(p, 0, 0, w, h, w / 2, fill="muted", width=1)


@asset("hsplitter", (180, 8))
def _hsplitter(p, w, h, st):
    frame(p, 0, 1, w, h - 2, 3, fill="muted", width=1)


@asset("vsplitter", (8, 180))
def _vsplitter(p, w, h, st):
    frame(p, 1, 0, w - 2, h, 3, fill="muted", width=1)


@asset("hsplitter_thumb", (20, 6))
def _hsplitter_thumb(p, w, h, st):
    for x in (6.5, 10, 13.5):
        bar(p, x - 0.5, 0, 1, h, "stroke")


@asset("vsplitter_thumb", (6, 20))
def _vsplitter_thumb(p, w, h, st):
    for y in (6.5, 10, 13.5):
        bar(p, 0, y - 0.5, w, 1, "stroke")


@asset("progressThumb", (20, 20))
def _progress_thumb(p, w, h, st):
    # One tile of the diagonal stripes; it repeats seamlessly across the bar.
    triangle(p, [(0, 0), (10, 0), (0, 10)], "text")
    triangle(p, [(20, 0), (20, 10), (10, 20), (0, 20)], "text")


@asset("volumeslider", (68, 18))
def _volume_slider(p, w, h, st):
    # Speaker, then the level track; only the part between the slice lines stretches.
    triangle(p, [(1, 6), (4, 6), (8, 2), (8, 16), (4, 12), (1, 12)])
    if st == "sketch":
        p.poly([(13, 14), (58, 4), (58, 14)], fill="muted")
        p.line(60, 14, 66, 14, "text")
    else:
        bar(p, 13, 8, 36, 2, "accent")
        p.circle(45, 9, 4, fill="body")
        bar(p, 49, 8, 18, 2, "text")


@asset("left_line", (20, 4), (20, 4))
def _left_line(p, w, h, st):
    bar(p, 0, 1, w, 2, "stroke" if st == "sketch" else "accent")


@asset("right_line", (20, 4))
def _right_line(p, w, h, st):
    bar(p, 0, 1, w, 2, "#C8CED3" if st == "wireframe" else "#BBBBBB")


@asset("black_point", (26, 26))
def _black_point(p, w, h, st):
    p.circle(w / 2, h / 2, 8, fill="dark", stroke=False)
    p.circle(w / 2, h / 2, 11, fill="none")


@asset("android_progress_thumb", (26, 26))
def _android_thumb(p, w, h, st):
    p.add(f'<circle cx="{w / 2:g}" cy="{h / 2:g}" r="{w / 2 - 0.5:g}" fill="{p.colour("accent")}" fill-opacity="0.3"/>')
    p.circle(w / 2, h / 2, 6, fill="accent", stroke=False)


# ------------------------------------------------------------------ small icons

def icon(name, size=24):
    return asset(name, (size, size))


@icon("CheckMark")
def _check_mark(p, w, h, st):
    p.poly([(4, 12.5), (9.5, 18), (20, 6)], closed=False)


@icon("Gt")
def _gt(p, w, h, st):
    p.poly([(9, 5), (16, 12), (9, 19)], closed=False)


@icon("RightTriangle")
def _right_triangle(p, w, h, st):
    triangle(p, [(9, 6), (17, 12), (9, 18)], "stroke")


@icon("Plus")
def _plus(p, w, h, st):
    p.line(12, 5, 12, 19)
    p.line(5, 12, 19, 12)


@icon("DocEmpty")
def _doc_empty(p, w, h, st):
    p.poly([(6, 3), (14, 3), (19, 8), (19, 21), (6, 21)])
    p.poly([(14, 3), (14, 8), (19, 8)], closed=False)


@icon("Folder")
def _folder(p, w, h, st):
    p.poly([(3, 6), (9, 6), (11, 8.5), (21, 8.5), (21, 19), (3, 19)])


@icon("Pencil")
def _pencil(p, w, h, st):
    p.poly([(15.5, 4.5), (19.5, 8.5), (9, 19), (4, 20), (5, 15)])
    p.line(13, 7, 17, 11)


@icon("Send")
def _send(p, w, h, st):
    p.poly([(3, 4), (21, 12), (3, 20), (6, 12)])
    p.line(6, 12, 13, 12)


@icon("Calendar_")
def _calendar_small(p, w, h, st):
    frame(p, 3, 5, 18, 16, 1, width=p.s["width"] if st == "sketch" else 1.5)
    bar(p, 3, 5, 18, 4, "stroke")
    for x in (8, 16):
        bar(p, x - 0.75, 2, 1.5, 5, "stroke")
    for r in range(2):
        for c in range(3):
            bar(p, 7 + c * 4, 12 + r * 4, 2, 2, "stroke")


@asset("Search", (16, 16))
def _search(p, w, h, st):
    p.circle(6.5, 6.5, 4.5, fill="none")
    p.line(10, 10, 14.5, 14.5)


@asset("DownTriangle", (10, 10))
def _down_triangle(p, w, h, st):
    triangle(p, [(1, 3), (9, 3), (5, 8)])


@asset("DownFilledInTriangle", (12, 8))
def _down_filled(p, w, h, st):
    triangle(p, [(0, 1), (12, 1), (6, 7)])


@asset("arrowPoint", (12, 12))
def _arrow_point(p, w, h, st):
    # The head of lines and arrows, its tip in the top-left corner pointing up
    # and left: the kinds turn it by the curve's direction less 45 degrees and tint it.
    triangle(p, [(0, 0), (w, h * 0.45), (w * 0.45, h)], "stroke")


@asset("Empty", (48, 48))
def _empty(p, w, h, st):
    # The icon label's stand-in icon: a framed landscape.
    frame(p, 6, 8, 36, 32, 3, width=p.s["width"])
    p.poly([(10, 35), (19, 24), (26, 31), (31, 26), (38, 35)], closed=False)
    p.circle(32, 16, 3, fill="none")


@asset("Email", (48, 48))
def _email(p, w, h, st):
    frame(p, 6, 12, 36, 25, 2, width=p.s["width"])
    p.poly([(8, 14), (24, 27), (40, 14)], closed=False)


@icon("checkBoxUp", 16)
def _checkbox_up(p, w, h, st):
    frame(p, 1, 1, 14, 14, 2, width=thin(p))


@icon("checkBoxSelected", 16)
def _checkbox_selected(p, w, h, st):
    frame(p, 1, 1, 14, 14, 2, width=thin(p))
    p.poly([(4, 8), (7, 11), (12, 5)], closed=False)


@icon("radioButtonUp", 16)
def _radio_up(p, w, h, st):
    p.circle(8, 8, 6.5, fill="none")


@icon("radioButtonSelected", 16)
def _radio_selected(p, w, h, st):
    p.circle(8, 8, 6.5, fill="none")
    p.circle(8, 8, 3, fill="dark", stroke=False)


@icon("window_min", 16)
def _window_min(p, w, h, st):
    p.line(4, 12, 12, 12)


@icon("window_max", 16)
def _window_max(p, w, h, st):
    frame(p, 3, 3, 10, 10, 0, width=1.5)
    bar(p, 3, 3, 10, 2.5, "stroke")


@icon("window_close", 16)
def _window_close(p, w, h, st):
    p.line(4, 4, 12, 12)
    p.line(12, 4, 4, 12)


@icon("window_drag", 12)
def _window_drag(p, w, h, st):
    for k in (4, 7.5, 11):
        p.line(11, 12 - k, 12 - k, 11, "stroke", 1.5)


@icon("Back", 32)
def _back(p, w, h, st):
    p.poly([(15, 9), (8, 16), (15, 23)], closed=False)
    p.line(8, 16, 24, 16)


@icon("AndroidMenu", 32)
def _android_menu(p, w, h, st):
    for y in (9, 16, 23):
        bar(p, 14, y - 2, 4, 4, "stroke")


@icon("AndroidCut", 32)
def _android_cut(p, w, h, st):
    p.circle(10, 23, 4, fill="none")
    p.circle(22, 23, 4, fill="none")
    p.line(12.5, 20, 21, 5)
    p.line(19.5, 20, 11, 5)


@icon("AndroidPaste", 32)
def _android_paste(p, w, h, st):
    frame(p, 7, 7, 18, 21, 2, width=p.s["width"])
    frame(p, 12, 4, 8, 5, 1, fill="body", width=p.s["width"])
    p.line(11, 16, 21, 16, "stroke", 1.5)
    p.line(11, 21, 18, 21, "stroke", 1.5)


@icon("AndroidSelectedAll", 32)
def _android_select_all(p, w, h, st):
    p.add(f'<rect x="5.5" y="5.5" width="21" height="21" fill="none" {stroke_attr(p, "stroke", 1.5)} '
          f'stroke-dasharray="3 2.5"/>')
    bar(p, 11, 11, 10, 10, "stroke")


@asset("ios_selected_thumb", (18, 9))
def _ios_selected_thumb(p, w, h, st):
    triangle(p, [(0, 0), (w, 0), (w / 2, h)], "#333333")


@asset("ios_select_left", (12, 40))
def _ios_select_left(p, w, h, st):
    path(p, f"M{w},0 L7,0 Q0,0 0,7 L0,{h - 7} Q0,{h} 7,{h} L{w},{h} Z", fill="#333333", colour="none")


@asset("ios_select_center", (4, 40))
def _ios_select_center(p, w, h, st):
    bar(p, 0, 0, w, h, "#333333")


@asset("ios_select_right", (12, 40))
def _ios_select_right(p, w, h, st):
    path(p, f"M0,0 L{w - 7},0 Q{w},0 {w},7 L{w},{h - 7} Q{w},{h} {w - 7},{h} L0,{h} Z", fill="#333333", colour="none")


def pointy(p, w, h, kind, fill):
    t, b, l, r = 2, h - 2, 2, w - 2
    cy = h / 2
    if kind == "left":
        d = f"M{l},{cy} L{l + 8},{t} L{r - 3},{t} Q{r},{t} {r},{t + 3} L{r},{b - 3} Q{r},{b} {r - 3},{b} L{l + 8},{b} Z"
    elif kind == "right":
        d = f"M{l + 3},{t} L{r - 8},{t} L{r},{cy} L{r - 8},{b} L{l + 3},{b} Q{l},{b} {l},{b - 3} L{l},{t + 3} Q{l},{t} {l + 3},{t} Z"
    else:
        d = f"M{l + 4},{t} L{r - 4},{t} Q{r},{t} {r},{t + 4} L{r},{b - 4} Q{r},{b} {r - 4},{b} L{l + 4},{b} Q{l},{b} {l},{b - 4} L{l},{t + 4} Q{l},{t} {l + 4},{t} Z"
    path(p, d, fill=fill)


for _kind in ("left", "center", "right"):
    for _fill in (False, True):
        def _make(kind=_kind, filled=_fill):
            def draw(p, w, h, st):
                pointy(p, w, h, kind, "accent" if filled else "none")
            return draw
        asset(f"pointy_{_kind}" + ("_fill" if _fill else ""), (32, 16))(_make())


# ------------------------------------------------------------------ bars

@asset("StatusBar(IOS)", (342, 20))
def _status_ios(p, w, h, st):
    # Signal dots and carrier on the left, battery on the right; the clock is drawn by the kind.
    for i in range(5):
        p.circle(6 + i * 6, 10, 2.2, fill="dark" if i < 4 else "none", stroke=i == 4)
    text_bar(p, 38, 10, 22, "dark", 3)
    for r in (3, 6):
        p.arc(72, 14, r, 225, 315, "dark", 1.5)
    p.circle(72, 13.5, 1, fill="dark", stroke=False)
    text_bar(p, 262, 10, 22, "dark", 3)
    frame(p, 300, 5, 30, 10, 2, width=1.5)
    bar(p, 302.5, 7.5, 20, 5, "dark")
    bar(p, 330.5, 8, 2, 4, "dark")


@asset("StatusBar(Android)", (342, 20))
def _status_android(p, w, h, st):
    x = 228
    for r in (3, 6, 9):
        p.arc(x, 16, r, 225, 315, "dark", 1.6)
    triangle(p, [(244, 16), (258, 16), (258, 3)])
    bar(p, 268, 4, 6, 12, "dark", 1)
    bar(p, 269.5, 2.5, 3, 2, "dark")
    text_bar(p, 286, 10, 40, "dark", 3)


@asset("navigationbar", (342, 46))
def _navigation_bar(p, w, h, st):
    lw = 3 if st == "sketch" else 2.5
    p.add(f'<path d="M{w / 6 + 7:g},{h / 2 - 8:g} L{w / 6 - 7:g},{h / 2:g} L{w / 6 + 7:g},{h / 2 + 8:g} Z" fill="none" '
          f'{stroke_attr(p, "dark", lw)} stroke-linejoin="round"/>')
    p.add(f'<circle cx="{w / 2:g}" cy="{h / 2:g}" r="8" fill="none" {stroke_attr(p, "dark", lw)}/>')
    p.add(f'<rect x="{w * 5 / 6 - 7:g}" y="{h / 2 - 7:g}" width="14" height="14" rx="1.5" fill="none" '
          f'{stroke_attr(p, "dark", lw)}/>')


@asset("Top ActionBar", (342, 48))
def _top_action_bar(p, w, h, st):
    # The bar's own drop shadow under the title area; the kind draws arrow, title and menu.
    p.add(f'<rect x="0" y="{h - 3}" width="{w}" height="3" fill="#000000" fill-opacity="0.12"/>')
    bar(p, 0, h - 1, w, 1, "text")


@asset("TopField", (120, 48))
def _top_field(p, w, h, st):
    bar(p, 0, h - 1.5, w, 1.5, "stroke")
    p.poly([(14, 17), (8, 24), (14, 31)], closed=False)
    text_bar(p, w / 2 - 18, 24, 36, "dark", 3)


@asset("BottomField", (120, 48))
def _bottom_field(p, w, h, st):
    bar(p, 0, 0, w, 1.5, "stroke")
    for i in range(4):
        cx = w / 8 + i * w / 4
        p.circle(cx, 19, 6, fill="accent" if i == 0 else "none")
        text_bar(p, cx - 7, 34, 14, "text", 2.5)


@asset("editToolbar", (146, 27))
def _edit_toolbar(p, w, h, st):
    frame(p, 0, 0, w, h, 2)
    y = 7
    # cut, copy, paste | undo, redo
    p.circle(10, y + 10, 2.5, fill="none"); p.circle(17, y + 10, 2.5, fill="none")
    p.line(11, y + 8, 17, y); p.line(16, y + 8, 10, y)
    frame(p, 32, y, 8, 10, 1, width=1.3); frame(p, 35, y + 3, 8, 10, 1, fill="body", width=1.3)
    frame(p, 56, y + 1, 11, 12, 1, width=1.3); bar(p, 59, y - 1, 5, 3, "stroke")
    bar(p, 78, 5, 1, h - 10, "text")
    p.arc(98, y + 8, 5, 180, 360); triangle(p, [(90, y + 5), (96, y + 8), (90, y + 11)], "stroke")
    p.arc(122, y + 8, 5, 180, 360); triangle(p, [(130, y + 5), (124, y + 8), (130, y + 11)], "stroke")


@asset("formatting", (270, 27))
def _formatting(p, w, h, st):
    frame(p, 0, 0, w, h, 2)
    # Font box with its drop arrow, then bold, italic, underline, then the three alignments and a list.
    frame(p, 5, 5, 70, 17, 1, width=1)
    text_bar(p, 10, 13.5, 36, "text", 2.5)
    triangle(p, [(63, 11), (71, 11), (67, 16)])
    x = 86
    p.add(f'<path d="M{x},7 L{x},20 M{x},7 L{x + 5},7 Q{x + 9},7 {x + 9},10 Q{x + 9},13 {x + 5},13 L{x},13 '
          f'M{x + 5},13 Q{x + 10},13 {x + 10},16.5 Q{x + 10},20 {x + 5},20 L{x},20" fill="none" '
          f'{stroke_attr(p, "dark", 2.2)} stroke-linecap="round"/>')
    p.line(x + 27, 7, x + 23, 20, "dark", 1.6)
    p.line(x + 44, 7, x + 44, 16, "dark", 1.6); p.line(x + 52, 7, x + 52, 16, "dark", 1.6)
    p.arc(x + 48, 15.5, 4, 0, 180, "dark", 1.6); p.line(x + 42, 21, x + 54, 21, "dark", 1.2)
    bar(p, 150, 5, 1, h - 10, "text")
    for i, (a, b) in enumerate(((0, 0), (2, 2), (4, 0))):
        x0 = 160 + i * 22
        for j, ww in enumerate((14, 10 if i != 1 else 8, 14, 10 if i != 1 else 8)):
            off = 0 if i == 0 else (14 - ww) / 2 if i == 1 else 14 - ww
            p.line(x0 + off, 8 + j * 3.6, x0 + off + ww, 8 + j * 3.6, "stroke", 1.3)
    for j in range(3):
        p.circle(230, 9 + j * 4.5, 1.2, fill="dark", stroke=False)
        p.line(234, 9 + j * 4.5, 244, 9 + j * 4.5, "stroke", 1.3)
    triangle(p, [(253, 11), (263, 11), (258, 16)])


# ------------------------------------------------------------------ braces and marks

@asset("hcurly", (182, 20))
def _hcurly(p, w, h, st):
    p.s["width"] = 3
    m = w / 2
    path(p, f"M2,2 Q2,10 12,10 L{m - 10},10 Q{m},10 {m},18 Q{m},10 {m + 10},10 L{w - 12},10 Q{w - 2},10 {w - 2},2")


@asset("vcurly", (20, 182))
def _vcurly(p, w, h, st):
    p.s["width"] = 3
    m = h / 2
    path(p, f"M2,2 Q10,2 10,12 L10,{m - 10} Q10,{m} 18,{m} Q10,{m} 10,{m + 10} L10,{h - 12} Q10,{h - 2} 2,{h - 2}")


@asset("redx", (120, 120))
def _redx(p, w, h, st):
    p.line(6, 6, w - 6, h - 6, RED, 5)
    p.line(w - 6, 6, 6, h - 6, RED, 5)


@asset("scratchOut", (265, 132))
def _scratch_out(p, w, h, st):
    rnd = random.Random("scratchOut")
    pts = []
    x = 8
    up = True
    while x < w - 8:
        pts.append((x, 12 + rnd.uniform(0, 10) if up else h - 12 - rnd.uniform(0, 10)))
        x += rnd.uniform(14, 22)
        up = not up
    d = "M" + " L".join(f"{a:.1f},{b:.1f}" for a, b in pts)
    p.add(f'<path d="{d}" fill="none" stroke="{RED}" stroke-width="4" stroke-linecap="round" stroke-linejoin="round"/>')


@asset("modalScreen", (160, 120))
def _modal_screen(p, w, h, st):
    p.add(f'<rect x="0" y="0" width="{w}" height="{h}" fill="#000000" fill-opacity="0.4"/>')
    frame(p, 35, 30, 90, 60, 4, fill="body")


# ------------------------------------------------------------------ placeholders and widgets

@asset("QRCode", (120, 120))
def _qrcode(p, w, h, st):
    cell = 4
    n = 25  # 100 px of modules with a quiet zone of 10
    rnd = random.Random("QRCode")
    on = [[rnd.random() < 0.45 for _ in range(n)] for _ in range(n)]
    for (fx, fy) in ((0, 0), (n - 7, 0), (0, n - 7)):
        for y in range(-1, 8):
            for x in range(-1, 8):
                if 0 <= fy + y < n and 0 <= fx + x < n:
                    ring = max(abs(x - 3), abs(y - 3))
                    on[fy + y][fx + x] = ring in (0, 1, 3)
    runs = []
    for y in range(n):
        for x in range(n):
            if on[y][x]:
                runs.append(f"M{10 + x * cell},{10 + y * cell}h{cell}v{cell}h-{cell}z")
    p.add(f'<path d="{"".join(runs)}" fill="{p.colour("dark")}" stroke="none"/>')


@asset("calendar", (180, 150))
def _calendar(p, w, h, st):
    frame(p, 0, 0, w, h, 3, fill="body", width=p.s["width"])
    bar(p, 1, 1, w - 2, 26, "muted", 2)
    p.poly([(16, 9), (11, 14), (16, 19)], closed=False)
    p.poly([(w - 16, 9), (w - 11, 14), (w - 16, 19)], closed=False)
    text_bar(p, w / 2 - 22, 14, 44, "dark", 3)
    cw = (w - 16) / 7
    for c in range(7):
        text_bar(p, 8 + c * cw + cw / 2 - 4, 38, 8, "text", 2)
    for r in range(5):
        for c in range(7):
            cx, cy = 8 + c * cw + cw / 2, 56 + r * 19
            if r == 2 and c == 3:
                p.circle(cx, cy, 8, fill="accent", stroke=False)
                text_bar(p, cx - 3, cy, 6, "body", 2)
            elif not (r == 4 and c > 3):
                text_bar(p, cx - 3, cy, 6, "dark", 2)


@asset("map", (200, 180))
def _map(p, w, h, st):
    frame(p, 0, 0, w, h, 0, fill="muted", width=p.s["width"])
    for d in ("M0,60 Q70,50 110,90 T200,110", "M60,0 Q70,80 40,180", "M130,0 L150,180"):
        p.add(f'<path d="{d}" fill="none" stroke="#FFFFFF" stroke-width="9"/>')
        p.add(f'<path d="{d}" fill="none" stroke="{p.colour("text")}" stroke-width="1"/>')
    p.add(f'<path d="M118,52 C118,40 138,40 138,52 C138,62 128,70 128,78 C128,70 118,62 118,52 Z" '
          f'fill="{RED}" stroke="none"/>')
    p.circle(128, 52, 3.5, fill="body", stroke=False)


@asset("lineChart", (183, 164))
def _line_chart(p, w, h, st):
    for y in (40, 80, 120):
        p.line(6, y, w - 6, y, "muted", 1)
    pts = [(14, 128), (44, 92), (74, 104), (104, 60), (134, 74), (166, 34)]
    p.poly(pts, closed=False, colour="accent")
    for x, y in pts:
        p.circle(x, y, 3.2, fill="body")
    p.poly([(14, 146), (50, 130), (86, 138), (122, 112), (166, 120)], closed=False, colour="text")


@asset("pieChart", (180, 180))
def _pie_chart(p, w, h, st):
    cx, cy, r = w / 2, h / 2, w / 2 - 6

    def pt(a):
        return cx + r * math.sin(math.radians(a)), cy - r * math.cos(math.radians(a))

    for a0, a1, fill in ((0, 140, "accent"), (140, 250, "muted"), (250, 360, "text")):
        x0, y0 = pt(a0)
        x1, y1 = pt(a1)
        large = 1 if a1 - a0 > 180 else 0
        p.add(f'<path d="M{cx:g},{cy:g} L{x0:.1f},{y0:.1f} A{r:g},{r:g} 0 {large} 1 {x1:.1f},{y1:.1f} Z" '
              f'fill="{p.colour(fill)}" {stroke_attr(p)} stroke-linejoin="round"/>')


@asset("media_control", (108, 34))
def _media_control(p, w, h, st):
    frame(p, 0, 0, w, h, 6, width=p.s["width"])
    triangle(p, [(28, 10), (28, 24), (18, 17)]); bar(p, 16, 10, 2, 14, "dark")
    triangle(p, [(48, 9), (48, 25), (62, 17)])
    triangle(p, [(80, 10), (80, 24), (90, 17)]); bar(p, 90, 10, 2, 14, "dark")


@asset("webcam", (200, 180))
def _webcam(p, w, h, st):
    frame(p, 0, 0, w, h, 0, fill="muted", width=p.s["width"])
    cx, cy = w / 2, h / 2 - 6
    frame(p, cx - 34, cy - 20, 68, 46, 6, fill="body", width=p.s["width"])
    frame(p, cx - 14, cy - 28, 28, 10, 2, fill="body", width=p.s["width"])
    p.circle(cx, cy + 3, 15, fill="none")
    p.circle(cx, cy + 3, 6, fill="dark", stroke=False)
    p.circle(cx + 24, cy - 12, 2.5, fill=RED, stroke=False)


@asset("Avatar(Mobile)", (48, 48))
def _avatar_mobile(p, w, h, st):
    p.circle(24, 24, 22.5, fill="muted", stroke=False)
    p.circle(24, 19, 8, fill="body")
    p.add(f'<path d="M9,40 Q12,28 24,28 Q36,28 39,40" fill="{p.colour("body")}" {stroke_attr(p)}/>')


@asset("videoplayer", (295, 195))
def _video_player(p, w, h, st):
    # The frame and its control bar; the middle is open so the kind's white fill shows.
    s_bottom = 162 if st == "sketch" else 166
    lw = p.s["width"]
    frame(p, 0, 0, w, h, 2, width=lw)
    bar(p, 0, s_bottom + 1, w, h - s_bottom - 1, "muted")
    frame(p, 0, s_bottom, w, h - s_bottom, 0, width=lw)
    y = s_bottom + (h - s_bottom) / 2
    triangle(p, [(12, y - 7), (12, y + 7), (24, y)])
    bar(p, 34, y - 1.5, 200, 3, "text", 1.5)
    bar(p, 34, y - 1.5, 80, 3, "accent", 1.5)
    p.circle(114, y, 5, fill="body")
    text_bar(p, 242, y, 18, "dark", 2.5)
    triangle(p, [(268, y - 3), (272, y - 3), (277, y - 7), (277, y + 7), (272, y + 3), (268, y + 3)])
    p.arc(279, y, 5, -45, 45, "dark", 1.5)


@asset("coverFlow", (938, 393), (993, 382))
def _cover_flow(p, w, h, st):
    # The front cover fills the catalogue rectangle; two covers on each side lean away.
    l, t, r, b = (285, 52, 653, 341) if st == "sketch" else (310, 45, 683, 337)
    p.s["width"] = 4 if st == "sketch" else 3
    ch = b - t
    for side in (-1, 1):
        for k in (2, 1):
            near = l - 20 - (k - 1) * 120 if side < 0 else r + 20 + (k - 1) * 120
            far = near - 100 * 1 if side < 0 else near + 100
            inset = 30 + (k - 1) * 14
            pts = [(near, t + 10), (far, t + 10 + inset), (far, b - 10 - inset), (near, b - 10)]
            p.poly(pts, fill="muted")
            p.line(pts[0][0], pts[0][1], pts[2][0], pts[2][1], "text", 2)
            p.line(pts[1][0], pts[1][1], pts[3][0], pts[3][1], "text", 2)
    p.rect(l, t, r - l, ch, 0, fill="body")
    p.line(l, t, r, b, "text", 2)
    p.line(r, t, l, b, "text", 2)
    p.add(f'<rect x="{l}" y="{b + 6}" width="{r - l}" height="{min(30, h - b - 8)}" fill="{p.colour("muted")}" '
          f'fill-opacity="0.6"/>')


@asset("siteMap", (120, 120))
def _site_map(p, w, h, st):
    p.s["width"] = 2.5 if st == "sketch" else 1.5
    p.rect(42, 10, 36, 24, 2)
    for x in (6, 45, 84):
        p.rect(x, 84, 30, 22, 2)
    p.line(60, 34, 60, 58)
    p.line(21, 58, 99, 58)
    for x in (21, 60, 99):
        p.line(x, 58, x, 84)
    for x in (11, 50, 89):
        text_bar(p, x, 95, 20, "text", 2.5)
    text_bar(p, 48, 22, 24, "dark", 2.5)


@asset("quickcontact", (300, 463))
def _quick_contact(p, w, h, st):
    p.s["width"] = 2.5 if st == "sketch" else 1.5
    frame(p, 0, 0, w, h, 4, fill="body", width=p.s["width"])
    bar(p, 2, 2, w - 4, 200, "muted")
    placeholder(p, 2, 2, w - 4, 200)
    text_bar(p, 20, 180, 120, "dark", 5)
    for i, y in enumerate((240, 310, 380)):
        text_bar(p, 24, y - 8, 140, "dark", 3.5)
        text_bar(p, 24, y + 10, 80, "text", 3)
        cx = w - 44
        if i == 0:
            frame(p, cx - 7, y - 12, 14, 24, 3, width=p.s["width"])
            p.line(cx - 2, y + 7, cx + 2, y + 7, "stroke", 1.5)
        elif i == 1:
            frame(p, cx - 11, y - 9, 22, 16, 3, width=p.s["width"])
            triangle(p, [(cx - 6, y + 6), (cx - 6, y + 12), (cx, y + 6)], "stroke")
        else:
            frame(p, cx - 12, y - 8, 24, 17, 2, width=p.s["width"])
            p.poly([(cx - 11, y - 7), (cx, y + 1), (cx + 11, y - 7)], closed=False)
        if i < 2:
            p.line(16, y + 34, w - 16, y + 34, "muted", 1.5)


def wheel(p, x, w, y0, rows, sel):
    for i in range(rows):
        yy = y0 + i * 40
        text_bar(p, x + w / 2 - 12, yy, 24, "dark" if i == sel else "text", 4 if i == sel else 3)


@asset("timepicker", (300, 283))
def _time_picker(p, w, h, st):
    p.s["width"] = 2.5 if st == "sketch" else 1.5
    frame(p, 0, 0, w, h, 4, fill="body", width=p.s["width"])
    band = h / 2
    bar(p, 2, band - 20, w - 4, 40, "muted")
    p.line(2, band - 20, w - 2, band - 20, "text", 1); p.line(2, band + 20, w - 2, band + 20, "text", 1)
    for col, (x, cw) in enumerate(((20, 90), (110, 90), (210, 70))):
        wheel(p, x, cw, band - 80, 5, 2)


@asset("timepicker2", (300, 389))
def _time_picker2(p, w, h, st):
    p.s["width"] = 2.5 if st == "sketch" else 1.5
    frame(p, 0, 0, w, h, 4, fill="body", width=p.s["width"])
    bar(p, 2, 2, w - 4, 86, "accent")
    text_bar(p, 90, 46, 120, "body", 10)
    cx, cy, r = w / 2, 230, 110
    p.circle(cx, cy, r, fill="muted", stroke=False)
    for k in range(12):
        a = math.radians(k * 30)
        p.circle(cx + (r - 18) * math.sin(a), cy - (r - 18) * math.cos(a), 3, fill="dark", stroke=False)
    p.line(cx, cy, cx + (r - 30) * math.sin(math.radians(60)), cy - (r - 30) * math.cos(math.radians(60)), "accent", 3)
    p.circle(cx, cy, 4, fill="accent", stroke=False)
    text_bar(p, w - 90, h - 24, 24, "accent", 3); text_bar(p, w - 50, h - 24, 24, "accent", 3)


# ------------------------------------------------------------------ window and device frames

@asset("browserWindow", (445, 396), (454, 406))
def _browser_window(p, w, h, st):
    # Title bar, then the tool row with the address field at the catalogue's url_rect;
    # the page area between the slice lines stays open.
    if st == "sketch":
        url_l, url_t, url_r, url_b, page_t, page_b = 188, 27, w - 62, 43, 69, 363
    else:
        url_l, url_t, url_r, url_b, page_t, page_b = 148, 42, w - 38, 60, 73, 375
    lw = p.s["width"]
    bar(p, 1, 1, w - 2, page_t - 2, "muted")
    bar(p, 1, page_b + 1, w - 2, h - page_b - 2, "muted")
    frame(p, 0, 0, w, h, 3, width=lw)
    p.line(0, page_t - 1, w, page_t - 1)
    p.line(0, page_b, w, page_b)
    for i in range(3):
        p.circle(14 + i * 12, 11, 3.5, fill="body")
    text_bar(p, 70, 11, 60, "text", 3)
    frame(p, url_l, url_t, url_r - url_l, url_b - url_t, 3, fill="body", width=1.5 if st == "wireframe" else lw)
    mid = (url_t + url_b) / 2
    p.poly([(22, mid - 5), (16, mid), (22, mid + 5)], closed=False)
    p.poly([(40, mid - 5), (46, mid), (40, mid + 5)], closed=False)
    p.arc(70, mid, 6, -60, 240)
    triangle(p, [(75, mid - 8), (78, mid - 3), (72, mid - 3)], "stroke")
    for k in (-4, 0, 4):
        p.line(w - 26, mid + k, w - 14, mid + k, "stroke", 1.5)
    text_bar(p, 12, (page_b + h) / 2, 70, "text", 3)


def device(p, w, h, st, screen, radius, top, bottom):
    p.s["width"] = 4 if st == "sketch" else 3
    l, t, r, b = screen
    p.rect(2, 2, w - 4, h - 4, radius, fill="muted")
    p.rect(l, t, r - l, b - t, 0, fill="body")
    cx = w / 2
    if top == "speaker":
        bar(p, cx - 30, t / 2 - 3, 60, 6, "stroke", 3)
        p.circle(cx - 50, t / 2, 4, fill="dark", stroke=False)
    elif top == "camera":
        p.circle(cx, t / 2, 5, fill="dark", stroke=False)
    mid = (b + h) / 2
    if bottom == "home":
        p.circle(cx, mid, min(28, (h - b) / 2 - 10), fill="none")
    elif bottom == "keys":
        p.poly([(cx - 90, mid), (cx - 78, mid - 8), (cx - 78, mid + 8)], fill="none")
        p.circle(cx, mid, 9, fill="none")
        p.rect(cx + 74, mid - 8, 16, 16, 2, fill="none")


@asset("iphone", (400, 702))
def _iphone(p, w, h, st):
    device(p, w, h, st, (30, 87, 372, 609), 56, "speaker", "home")


@asset("phone", (400, 702))
def _phone(p, w, h, st):
    device(p, w, h, st, (30, 60, 372, 607), 34, "speaker", "keys")


@asset("ipad", (537, 702))
def _ipad(p, w, h, st):
    device(p, w, h, st, (34, 53, 506, 635), 36, "camera", "home")


@asset("TabletPC", (537, 702))
def _tablet_pc(p, w, h, st):
    device(p, w, h, st, (33, 35, 505, 637), 24, "camera", "keys")


# ------------------------------------------------------------------ keyboards

def keyboard(p, w, h, st, layout):
    bar(p, 0, 0, w, h, "muted")
    bar(p, 0, 0, w, 1, "text")
    rows = 4
    gap = 6 if w < 400 else 7
    kh = (h - gap * (rows + 1)) / rows
    unit = (w - gap * 11) / 10

    def key(x, y, kw, mark="letter", dark=False):
        p.add(f'<rect x="{x:.1f}" y="{y:.1f}" width="{kw:.1f}" height="{kh:.1f}" rx="4" '
              f'fill="{p.colour("#C9CFD4" if dark else "body")}" stroke="{p.colour("text")}" stroke-width="0.8"/>')
        cx, cy = x + kw / 2, y + kh / 2
        if mark == "letter":
            text_bar(p, cx - 2.5, cy, 5, "dark", 3)
        elif mark == "wide":
            text_bar(p, cx - 9, cy, 18, "dark", 2.5)
        elif mark == "shift":
            p.poly([(cx, cy - 6), (cx + 6, cy), (cx + 3, cy), (cx + 3, cy + 5), (cx - 3, cy + 5), (cx - 3, cy),
                    (cx - 6, cy)], fill="none")
        elif mark == "back":
            p.poly([(cx - 8, cy), (cx - 3, cy - 5), (cx + 7, cy - 5), (cx + 7, cy + 5), (cx - 3, cy + 5)], fill="none")
        elif mark == "digit":
            text_bar(p, cx - 3, cy - 3, 6, "dark", 3.5)
            text_bar(p, cx - 7, cy + 8, 14, "text", 2)

    ys = [gap + i * (kh + gap) for i in range(rows)]
    if layout == "number":
        # The nine-key pad: three wide columns and a side column.
        cw = (w - gap * 5) / 4
        for r in range(4):
            for c in range(4):
                x = gap + c * (cw + gap)
                if c == 3:
                    key(x, ys[r], cw, "back" if r == 0 else "wide", dark=True)
                else:
                    key(x, ys[r], cw, "digit" if r < 3 or c == 1 else "wide", dark=r == 3 and c != 1)
        return
    first = 10
    second = 9 if layout == "letter" else 10
    for i in range(first):
        key(gap + i * (unit + gap), ys[0], unit)
    off = (w - second * unit - (second - 1) * gap) / 2
    for i in range(second):
        key(off + i * (unit + gap), ys[1], unit)
    side = unit * 1.4
    third = 7 if layout == "letter" else 5
    key(gap, ys[2], side, "shift" if layout == "letter" else "wide", dark=True)
    key(w - gap - side, ys[2], side, "back", dark=True)
    inner = w - 2 * (gap + side) - 2 * gap
    kw = (inner - (third - 1) * gap) / third
    for i in range(third):
        key(gap + side + gap + i * (kw + gap), ys[2], kw)
    small = unit * 2.2
    key(gap, ys[3], small, "wide", dark=True)
    key(w - gap - small, ys[3], small, "wide", dark=True)
    key(gap * 2 + small, ys[3], w - 2 * small - 4 * gap, "none")


for _o, _size in (("portrait", (342, 240)), ("landscape", (522, 178))):
    for _k in ("letter", "number", "symbol"):
        def _make_kb(layout=_k):
            def draw(p, w, h, st):
                keyboard(p, w, h, st, layout)
            return draw
        asset(f"iphoneKeyboard_{_o}_{_k}", _size)(_make_kb())


# ------------------------------------------------------------------ the skin of "Icon"

@asset("Icon", (48, 48))
def _icon(p, w, h, st):
    from thumbs import draw
    draw(p, "icon")
