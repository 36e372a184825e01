#!/usr/bin/env python3
"""Writes the component catalogue, the default values and the catalogue
pictures from kinds.py, thumbs.py and assets.py.

    tools/comdata/gen_comdata.py [--check] [repository root]

--check only compares the committed outputs with what the tables give.
Both modes first check every kind's pinyin search text against its Chinese
title (searchtext.py) and stop on a mismatch.

Outputs (all committed):
  resources/comdata/COMSMODEL.json          the catalogue
  resources/comdata/COMDEFAULTVALUES.json   default values per type
  resources/comimages/thumbs/<style>/*.svg  one thumbnail per kind (and _2x where the entry asks)
  resources/comimages/components/<style>/…  every skin and asset picture the catalogue names, and
                                            the shared glyphs (commons/)
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import assets  # noqa: E402
import kinds  # noqa: E402
import searchtext  # noqa: E402
import thumbs  # noqa: E402

_ARGS = [a for a in sys.argv[1:] if not a.startswith("--")]
ROOT = _ARGS[0] if _ARGS else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
STYLES = ("sketch", "wireframe")

# Values of the base entries, in the table's own order; every other entry inherits from them.
BASE_ENTRIES = [
    {"ID": "ComBase", "Color": 4294967295, "BorderColor": 4282664004, "BorderVisible": True, "Alpha100": 1,
     "IsAutoSize": False, "Locked": False, "SizeLocked": False, "CanMove": True, "VerticalScrollbarShow": False,
     "VerticalScrollbarProgress": 0, "HorizontalScrollbarShow": False, "HorizontalScrollbarProgress": 0,
     "Status": "MsEnabled", "RemarkText": "", "ExternalURL": "", "IsCommentCom": False, "IsShow": True,
     "Alias": "", "Caption": ""},
    {"ID": "__group__", "BaseID": "ComBase"},
    {"ID": "ComTextBase", "BaseID": "ComBase", "TextFontFamily": "", "UseDefaultTextSize": True,
     "TextFontStyles": "[]", "TextAlign": "HaLeft", "TextVAlign": "VaMiddle", "SelectedIndex": 0,
     "TextColor": 4278190080, "TextSize": 14, "SelectedColor": 4282501083, "LineSpacingMultiple": 1.3, "Text": "",
     "IsAutoTextColor": True},
    {"ID": "Button", "BaseID": "ComTextBase", "ButtonStatus": "BsNormal", "IconSize": 24, "IconColor": 4278190080,
     "Thickness": 1},
    # Kinds the component model creates besides the catalogue's.
    {"ID": "Master", "BaseID": "__group__"},
]

ANNOTATIONS = {"StickyNote", "Arrow", "CallOut", "HCurly", "VCurly", "Graffiti", "RedX", "ScratchOut"}


def file_key(name):
    """The resource file name of a picture path: blanks and brackets become "_"."""
    return re.sub(r"[ ()\\/]", "_", name)


def platform_list(plat):
    if plat == "all":
        return [{"owner": "all"}]
    if plat == "mobile":
        return [{"owner": "MtMobile"}, {"owner": "MtPad"}]
    if plat == "devices":
        return [{"owner": "MtDesktop"}, {"owner": "MtWeb"}, {"owner": "MtBlank"}]
    return [{"owner": ""}]


def asset_list(row, style):
    assets = row.get("assets") or []
    if isinstance(assets, dict):
        assets = assets[style]
    out = []
    if row.get("bgskin"):
        out.append({"bg": row["bgskin"], "left": 0, "top": 0, "right": 0, "bottom": 0})
    skin = row.get("skin")
    for i, a in enumerate(assets):
        name, l, t, r, b = a[:5]
        extra = a[5] if len(a) > 5 else {}
        if name in ("url_rect", "vscrollbar_rect"):
            out.append(dict(extra))
            continue
        if i == 0 and skin == "bg":
            e = {"bg": name}
        elif i == 0 and skin == "both":
            e = {"bg": name, "source": name}
        else:
            e = {"source": name}
        e.update({"left": l, "top": t, "right": r, "bottom": b})
        e.update(extra)
        out.append(e)
    return out


def entry(row):
    e = {"ID": row["id"], "classify": {"owner": row["cls"]}, "platform": platform_list(row["plat"])}
    if row.get("search"):
        e["searchText"] = row["search"]
    if row.get("size"):
        e["measureWidth"], e["measureHeight"] = row["size"]
    if row.get("ts") is not None:
        e["textSize"] = row["ts"]
    mobile = {}
    if row.get("msize"):
        mobile["measureWidth"], mobile["measureHeight"] = row["msize"]
    if row.get("mts") is not None:
        mobile["textSize"] = row["mts"]
    if mobile:
        e["mobile"] = mobile
    for plat in ("web", "desktop", "blank"):
        if row.get(plat):
            e[plat] = {"measureWidth": row[plat][0], "measureHeight": row[plat][1]}
    for key, json_key in (("bg", "backgroundColor"), ("border", "borderColor"), ("text", "textColor"),
                          ("interlace", "interlaceColor")):
        if row.get(key):
            e[json_key] = row[key]
    if row.get("bga") is not None:
        e["backgroundAlpha"] = row["bga"]
    if row.get("bda") is not None:
        e["borderAlpha"] = row["bda"]
    if row.get("text"):
        e["textAlpha"] = 1
    if row.get("parse"):
        e["isParseText"] = True
    if row.get("multi"):
        e["isMultilineText"] = True
    if row.get("pad"):
        e["paddingLeft"], e["paddingTop"], e["paddingRight"], e["paddingBottom"] = row["pad"]
    if row.get("use2x"):
        e["use-2x"] = True
    e.update(row.get("extra") or {})
    for style in STYLES:
        assets = asset_list(row, style)
        if assets:
            e[style] = assets
    return e


def default_entry(row):
    base = row.get("base") or ("ComTextBase" if row.get("ts") is not None else "ComBase")
    d = {"ID": row["id"], "BaseID": base}
    if row["id"] in ANNOTATIONS:
        d["IsCommentCom"] = True
    if row.get("ts") is not None:
        # The text size of the kind on phones, where the table's own default applies;
        # containers with a caption get it even when it equals the text base's.
        mts = row.get("mts") or row["ts"]
        if mts != 14 or base != "ComTextBase":
            d["TextSize"] = mts
        if base != "ComTextBase":
            d["TextColor"] = 0xFF000000
    if row.get("text") and row["text"].upper() != "000000":
        d["TextColor"] = 0xFF000000 | int(row["text"], 16)
    d.update(row.get("defaults") or {})
    return d


OUTPUTS = {}


def write(path, text):
    OUTPUTS[os.path.normpath(path)] = text


def flush(check):
    """Writes every output, or with --check tells which committed file differs
    from what the tables give (also pictures nothing lists any more)."""
    images = os.path.normpath(os.path.join(ROOT, "resources/comimages"))
    on_disk = {os.path.normpath(os.path.join(d, f)) for d, _, files in os.walk(images) for f in files
               if f.endswith(".svg")}
    stale = sorted(on_disk - set(OUTPUTS))
    if check:
        bad = []
        for path, text in sorted(OUTPUTS.items()):
            try:
                with open(path, encoding="utf-8", newline="") as f:
                    if f.read() != text:
                        bad.append(path)
            except FileNotFoundError:
                bad.append(path)
        for path in bad + stale:
            print(f"out of date: {os.path.relpath(path, ROOT)}", file=sys.stderr)
        return 1 if bad or stale else 0
    for path, text in OUTPUTS.items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    for path in stale:
        os.remove(path)
    return 0


def main():
    wrong = searchtext.problems(kinds.ROWS, searchtext.chinese_titles(), searchtext.initials_table())
    for line in wrong:
        print(f"search text: {line}", file=sys.stderr)
    if wrong:
        return 1
    rows = [r for r in kinds.ROWS if r["id"] != "Button"]
    button = [r for r in kinds.ROWS if r["id"] == "Button"]
    catalogue = {"comModels": [entry(r) for r in kinds.ROWS]}
    write(os.path.join(ROOT, "resources/comdata/COMSMODEL.json"),
          "\ufeff" + json.dumps(catalogue, ensure_ascii=False, indent=1) + "\n")

    defaults = list(BASE_ENTRIES) + [default_entry(r) for r in rows]
    assert len(button) == 1
    write(os.path.join(ROOT, "resources/comdata/COMDEFAULTVALUES.json"),
          "[\n" + ",\n".join("  " + json.dumps(d, ensure_ascii=False) for d in defaults) + "\n]\n")

    images = os.path.join(ROOT, "resources/comimages")
    for style in STYLES:
        for r in kinds.ROWS:
            name = file_key(r["id"].lower())
            write(os.path.join(images, "thumbs", style, name + ".svg"), thumbs.thumbnail(r["draw"], style))
            if r.get("use2x"):
                write(os.path.join(images, "thumbs", style, name + "_2x.svg"), thumbs.thumbnail(r["draw"], style, 96))
        for g in thumbs.GLYPHS:
            # The alert draws the shared rounded rectangle with its own nine slices, so
            # that glyph is the same picture as the kinds' "roundRectangle.png".
            svg = assets.picture(g, style)[3] if g == "roundRectangle" else thumbs.glyph(g, style)
            write(os.path.join(images, "components", style, "commons", g + ".svg"), svg)
        count = 0
        for name in sorted(catalogue_pictures(catalogue["comModels"], style), key=str.lower):
            stored, w, h, svg = assets.picture(name, style)
            write(os.path.join(images, "components", style, file_key(stored) + ".svg"), svg)
            count += 1
    check = "--check" in sys.argv[1:]
    if not check:
        print(f"{len(kinds.ROWS)} kinds, {len(defaults)} default entries, {count} pictures per style")
    return flush(check)


def catalogue_pictures(entries, style):
    """Every picture the entries name for a style ("bg" and "source"), one per
    resource name: names that differ only in letter case are one picture."""
    seen = {}
    for e in entries:
        for a in e.get(style, []):
            for key in ("bg", "source"):
                name = a.get(key)
                if name:
                    stem = name[:-4] if name.lower().endswith(".png") else name
                    if stem.lower() not in assets.ASSETS:
                        raise SystemExit(f"{e['ID']}: no drawing for the picture {name!r} ({style})")
                    seen.setdefault(file_key(stem).lower(), stem)
    return seen.values()


if __name__ == "__main__":
    sys.exit(main())
