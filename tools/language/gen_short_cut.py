#!/usr/bin/env python3
"""Writes the shortcut reference table resources/shortcut/short_cut.xml.

short_cut.tsv holds one row per entry in display order: the name as shown in
English, the message key whose Chinese texts name the entry, and the keys on
Windows. The Simplified and Traditional names are read from the generated
language tables, so run gen_language_tables.py first; words of the keys
("Mouse drag", "Scroll") are translated with the small list below.

    python3 tools/language/gen_short_cut.py [--check]

--check only verifies that the committed table matches its sources.
"""
import os
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
LANG = os.path.join(ROOT, "resources", "language")
OUT = os.path.join(ROOT, "resources", "shortcut", "short_cut.xml")

# Longest first: "Scroll up" before "Scroll".
KEY_WORDS = [
    ("Mouse drag", "鼠标拖动", "滑鼠拖曳"),
    ("Scroll down", "滚轮向下", "滾輪向下"),
    ("Scroll up", "滚轮向上", "滾輪向上"),
    ("Scroll", "滚轮", "滾輪"),
]


def read_table(name):
    texts = {}
    with open(os.path.join(LANG, name), "rb") as f:
        data = f.read()
    # The Simplified table is UTF-16 with a byte-order mark, the Traditional one UTF-8.
    text = data.decode("utf-16") if data.startswith(b"\xff\xfe") else data.decode("utf-8")
    for line in text.splitlines():
        if "=" in line and not line.startswith("["):
            key, value = line.split("=", 1)
            texts[key] = value
    return texts


def translate_keys(keys, column):
    for word in KEY_WORDS:
        keys = keys.replace(word[0], word[column])
    return keys


def build():
    zh_cn = read_table("LANGUAGE_CHINESE")
    zh_tw = read_table("LANGUAGE_CHINESETRADITIONAL")
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- Written by tools/language/gen_short_cut.py from short_cut.tsv; do not edit. -->",
           "<shortcut>"]
    count = 0
    with open(os.path.join(HERE, "short_cut.tsv"), encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#") or line.startswith("name\t"):
                continue
            parts = line.split("\t")  # not stripped: a key text may start with a blank
            if len(parts) != 3:
                sys.exit(f"short_cut.tsv:{n}: expected 3 columns")
            name, key, keys = parts
            if key not in zh_cn or key not in zh_tw:
                sys.exit(f"short_cut.tsv:{n}: no message {key}")
            count += 1
            out.append(f'  <item key="{key}">')
            out.append("    <win>")
            for lang, text, column in (("zhCN", zh_cn[key], 1), ("zhTW", zh_tw[key], 2), ("enUS", name, 0)):
                value = keys if column == 0 else translate_keys(keys, column)
                out.append(f"      <{lang}><name>{escape(text)}</name><value>{escape(value)}</value></{lang}>")
            out.append("    </win>")
            out.append("  </item>")
    out.append("</shortcut>")
    return "\n".join(out) + "\n", count


def main():
    text, count = build()
    if "--check" in sys.argv:
        with open(OUT, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("short_cut.xml is out of date: run tools/language/gen_short_cut.py")
        return
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    print(f"{count} entries; wrote {os.path.relpath(OUT, ROOT)}")


if __name__ == "__main__":
    main()
