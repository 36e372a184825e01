#!/usr/bin/env python3
"""Writes the edge-value inputs of the fuzz corpus: copies of stored inputs of the readers
of pages, clipboard sheets, indexes, options and service replies, every number in them
replaced by one of the edges a number from outside may take (either side of 2^31 and of
2^63, 1e300, NaN, text), in turn, so each place a reader converts a number meets each edge
in one of the copies. A conversion into a narrower type without a range check is undefined
behaviour, which the sanitizers of scripts/fuzz.sh report as these inputs are replayed.

    tools/fuzz/make_edge_corpus.py
"""

import glob
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "fuzz-corpus")

EDGES = ["2147483648", "-2147483649", "9223372036854775808", "-9223372036854775809", "1e300", "-1e300", "NaN",
         "ten", "2147483647", "-2147483648", "4294967296", "1e-300"]
# JSON has no NaN and no bare words: those go in as strings.
JSON_EDGES = [e if re.fullmatch(r"-?[0-9.e+-]+", e) else '"%s"' % e for e in EDGES]

# Stored inputs whose numbers are read: (target, pattern of the inputs, kind of text).
SOURCES = [
    ("canvas_page", "written-*.xml", "xml"),
    ("canvas_page", "links-entries-states.xml", "xml"),
    ("canvas_paste", "copy-*.xml", "xml"),
    ("page_xml", "seed-*.xml", "xml"),
    ("index_xml", "seed-*.xml", "xml"),
    ("html_embed", "page.xml", "xml"),
    ("options", "seed-default.zvo", "json"),
    ("old_options", "old-only.zvo", "json"),
    ("http_reply", "success.json", "json"),
    ("cloud_replies", "list-two.json", "json"),
    ("team_records", "project-list.json", "json"),
    ("team_records", "revision-list.json", "json"),
    ("team_replies", "locks.bin", "json"),
    ("team_replies", "check-conflicts.bin", "json"),
    ("user_reply", "success.json", "json"),
    ("userlib_reply", "publiclibs.json", "json"),
    ("presync_reply", "conflict.json", "json"),
]

XML_NUMBER = re.compile(r'(?<=")-?[0-9]+(?:\.[0-9]+)?(?:[eE][-+]?[0-9]+)?(?=")|(?<=>)-?[0-9]+(?:\.[0-9]+)?(?=<)')
# A number inside a text value, e.g. "(40,30)" or "(1,2,11,22)".
XML_INNER = re.compile(r'(?<=[(,])-?[0-9]+(?:\.[0-9]+)?(?=[,)])')
JSON_NUMBER = re.compile(r'(?<=[:\[,])\s*-?[0-9]+(?:\.[0-9]+)?(?:[eE][-+]?[0-9]+)?(?=\s*[,\]}])')


def replace(text, pattern, edges, start):
    count = [start]

    def next_edge(match):
        edge = edges[count[0] % len(edges)]
        count[0] += 1
        return edge

    return pattern.sub(next_edge, text)


def main():
    for target, pattern, kind in SOURCES:
        for source in sorted(glob.glob(os.path.join(ROOT, target, pattern))):
            name = os.path.basename(source)
            if name.startswith("edge-"):
                continue
            with open(source, "rb") as f:
                raw = f.read()
            # A first byte picking what the rest is stays as it is.
            head = b""
            if raw[:1] not in (b"{", b"[", b"<", b"\xef", b" "):
                head, raw = raw[:1], raw[1:]
            text = raw.decode("utf-8")
            for start in (0, 5):
                if kind == "xml":
                    out = replace(replace(text, XML_NUMBER, EDGES, start), XML_INNER, EDGES, start + 1)
                else:
                    out = replace(text, JSON_NUMBER, JSON_EDGES, start)
                if out == text:
                    continue
                with open(os.path.join(ROOT, target, "edge-%d-%s" % (start, name)), "wb") as f:
                    f.write(head + out.encode("utf-8"))


if __name__ == "__main__":
    main()
