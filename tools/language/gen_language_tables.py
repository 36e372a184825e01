#!/usr/bin/env python3
"""Writes the three built-in language tables and the message identifiers from
messages.tsv.

messages.tsv is the one place where texts are edited: one row per message key,
in the order of TZorvMessageID, columns key, English, Simplified Chinese.
The Traditional Chinese table is converted from the Simplified column with
OpenCC (configuration s2twp: Taiwan characters and usage); the phrase table
zh_TW_terms.tsv then replaces words the converter gets wrong for an interface,
and rows of zh_TW_review.tsv replace a whole text where that is not enough.

The same key list gives src/foundation/UMessageID.h (the enumeration
TZorvMessageID and its key table), so a key is never typed twice.

Run it after editing any of these files and commit its output
(resources/language/ and the header): the build never needs OpenCC.

    python3 tools/language/gen_language_tables.py [--check]

--check only verifies that the committed tables match the source files.
"""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "resources", "language")
IGNORE = "__IgnoreDataValue__"
# The English text of this one message takes two values (event, command); the
# other languages name the target as well and take three.
PLACEHOLDER_EXCEPTIONS = {"InteractionInputDlgInfo"}
# The English table has no text for these two: the chat-group label is hidden
# outside the Chinese interface, and the team-management action has no English
# caption. The Chinese tables give both a text.
ENGLISH_ONLY_IGNORED = {"QQGroup", "EnterpriseActionTeamManager"}


def read_tsv(path, columns):
    rows = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith(("key\t", "from\t")) and not rows:
                continue
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != columns:
                sys.exit(f"{path}:{n}: expected {columns} columns, found {len(parts)}")
            rows.append([p.strip() for p in parts])
    return rows


def placeholders(text):
    return re.findall(r"%[sd]|\\r\\n", text)


def s2twp(texts):
    """Converts every text in one OpenCC run; texts hold no line breaks."""
    joined = "\n".join(texts) + "\n"
    out = subprocess.run(["opencc", "-c", "s2twp.json"], input=joined.encode("utf-8"),
                         stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")
    lines = out.split("\n")[: len(texts)]
    if len(lines) != len(texts):
        sys.exit("opencc returned a different number of lines")
    return lines


HEADER_TOP = """#pragma once

// Identifiers of every text the user interface shows. Code names a text by its
// identifier; language tables name it by its key, the identifier without the
// leading "msg". The order is fixed: it indexes the message table and the
// key table below.

"""


def message_id_header(keys):
    out = HEADER_TOP + "enum TZorvMessageID {\n"
    out += "".join(f"    msg{k},\n" for k in keys) + "};\n\n"
    out += "/** Number of identifiers (the size of a complete message table). */\n"
    out += f"constexpr int ZorvMessageCount = {len(keys)};\n\n"
    out += "/** Key of each identifier, in identifier order. */\n"
    out += "inline constexpr const char *ZorvMessageKeys[ZorvMessageCount] = {\n"
    line = "   "
    for k in keys:
        item = f' "{k}",'
        if len(line) + len(item) > 100 and line.strip():
            out += line + "\n"
            line = "   "
        line += item
    out += line + "\n};\n\n"
    out += f"static_assert(ZorvMessageCount == msg{keys[-1]} + 1,\n"
    out += '              "every identifier needs its key");\n'
    return out


def table_text(rows):
    lines = ["[Messages]"] + [f"{k}={v}" for k, v in rows]
    return "\r\n".join(lines) + "\r\n"


def main():
    check = "--check" in sys.argv[1:]
    src = read_tsv(os.path.join(HERE, "messages.tsv"), 3)
    keys = [r[0] for r in src]
    if len(set(keys)) != len(keys):
        sys.exit("duplicate keys in messages.tsv")
    errors = []
    for key, en, zh in src:
        if not re.fullmatch(r"[A-Za-z0-9_]+", key):
            errors.append(f"{key}: bad key")
        if not en or not zh:
            errors.append(f"{key}: empty text")
        if "=" in key or "\t" in en + zh:
            errors.append(f"{key}: bad character")
        if key in ENGLISH_ONLY_IGNORED:
            if en != IGNORE or zh == IGNORE:
                errors.append(f"{key}: expected an empty English text only")
        elif (en == IGNORE) != (zh == IGNORE):
            errors.append(f"{key}: ignore marker in one language only")
        if key not in PLACEHOLDER_EXCEPTIONS | ENGLISH_ONLY_IGNORED and placeholders(en) != placeholders(zh):
            errors.append(f"{key}: placeholders differ: {placeholders(en)} / {placeholders(zh)}")
    review = dict((r[0], r[1]) for r in read_tsv(os.path.join(HERE, "zh_TW_review.tsv"), 2))
    for key in review:
        if key not in keys:
            errors.append(f"zh_TW_review.tsv: unknown key {key}")
    if errors:
        sys.exit("\n".join(errors))

    terms = read_tsv(os.path.join(HERE, "zh_TW_terms.tsv"), 2)
    tw = s2twp([r[2] for r in src])
    for old, new in terms:
        tw = [t.replace(old, new) for t in tw]
    tw = [review.get(k, t) for k, t in zip(keys, tw)]
    for key, t, (_, _, zh) in zip(keys, tw, src):
        if key not in PLACEHOLDER_EXCEPTIONS and placeholders(t) != placeholders(zh):
            sys.exit(f"{key}: Traditional text lost a placeholder")

    outputs = {
        "LANGUAGE_ENGLISH": b"\xff\xfe" + table_text([(r[0], r[1]) for r in src]).encode("utf-16-le"),
        "LANGUAGE_CHINESE": b"\xff\xfe" + table_text([(r[0], r[2]) for r in src]).encode("utf-16-le"),
        "LANGUAGE_CHINESETRADITIONAL": table_text(list(zip(keys, tw))).encode("utf-8"),
    }
    paths = {name: os.path.join(OUT, name) for name in outputs}
    header = os.path.join(ROOT, "src", "foundation", "UMessageID.h")
    outputs["UMessageID.h"] = message_id_header(keys).encode("utf-8")
    paths["UMessageID.h"] = header
    stale = []
    for name, data in outputs.items():
        path = paths[name]
        old = open(path, "rb").read() if os.path.exists(path) else None
        if old != data:
            stale.append(name)
            if not check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
    if check and stale:
        sys.exit("out of date: " + ", ".join(stale))
    print(f"{len(src)} messages; " + ("up to date" if not stale else "wrote " + ", ".join(stale)))


if __name__ == "__main__":
    main()
