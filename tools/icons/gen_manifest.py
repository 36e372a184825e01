#!/usr/bin/env python3
"""Chooses the icons of the program's icon libraries and writes manifest.tsv.

Run by hand when the pinned icon sets or words.tsv change; the build only
reads the committed manifest (zv-gen-icon-libs). An icon can be taken when
every word of its name has a Chinese translation in words.tsv, so each icon
can be searched in all three languages; company logos are never taken.

A library takes a set number of icons, fewer than its set offers, so the
icons designers reach for first go in first: every icon named by one word of
the word table (home, search, bell) or by one of its phrases (zoom in,
external link), then the others, shortest names first
and, among names of as many words, those made of the words icon sets use most
(the word table's order). Taking icons in name order instead left out common
ones such as "home". An icon the manifest already holds stays (stored pages
name it) even where the number is reached, and keeps its code point when it
moves to another library of its family.

    python3 tools/icons/gen_manifest.py NODE_MODULES_DIR

Code points already in the manifest are kept (stored pages name glyphs by
code point); new glyphs get the next free one of their family.
"""
import hashlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
MANIFEST = os.path.join(HERE, "manifest.tsv")

# Words that name a drawing style rather than the thing drawn.
STYLE_WORDS = {"outline", "fill", "filled", "variant", "alt"}

TABLER_GROUPS = {
    "Arrows": "Direction/Arrow", "Devices": "Computer/Hardware", "Computers": "Computer/Hardware",
    "Electrical": "Computer/Hardware", "Database": "Computer/Hardware", "Design": "Edit", "Text": "Edit",
    "Shapes": "Shape", "Document": "File", "Letters": "Letter", "Numbers": "Number", "Math": "Number",
    "E-commerce": "Business", "Currencies": "Business", "Charts": "Business", "Map": "Life",
    "Buildings": "Life", "Vehicles": "Life", "Food": "Life", "Laundry": "Life", "Health": "Life",
    "Media": "Multi-media", "Photography": "Multi-media", "Communication": "Network/App",
    "Development": "Network/App", "Version control": "Network/App", "Extensions": "File",
    "Mood": "Emotion", "Sport": "Sport", "Games": "Sport", "Weather": "Nature", "Nature": "Nature",
    "Animals": "Nature", "Zodiac": "Nature", "Gestures": "Gesture", "Gender": "People/Body",
}

WORD_GROUPS = [
    ("Direction/Arrow", "arrow arrows chevron caret up down left right forward backward back rewind"),
    ("Emotion", "emoji emoticon mood smile sad happy wink laughing tongue heartbreak"),
    ("Gesture", "hand thumb thumbs like dislike pointer fingerprint"),
    ("People/Body", "person account user users human head face male female eye"),
    ("Number", "number numeric one percent equal plus minus math infinity hash"),
    ("Letter", "letter alphabet a b c d e f g h i j k l m n o p q r s t u v w y z"),
    ("File", "file folder document archive zip pdf save"),
    ("Multi-media", "music play pause film movie video camera image picture photo volume mic microphone"
                    " headphones speaker sound skip stop record"),
    ("Business", "cart bag cash currency wallet credit bank dollar coin receipt invoice store shopping"
                 " basket chart graph discount gem diamond"),
    ("Computer/Hardware", "phone laptop device cpu keyboard mouse printer monitor battery usb server"
                          " desktop mobile tablet telephone router hdd plug power"),
    ("Network/App", "wifi cloud link share chat message mail email envelope network signal send"
                    " download upload sync inbox reply comment globe world"),
    ("Edit", "pencil edit pen text align border crop brush eraser scissors copy cut paste clipboard"
             " undo redo bold italic underline strikethrough paragraph palette ruler layers"),
    ("Office", "calendar briefcase journal book bookmark note notebook tag ticket list table grid"
               " layout calculator paperclip attachment filter search"),
    ("Sport", "trophy ball bike bicycle football basketball gamepad dice medal run swimming gym puzzle"),
    ("Nature", "sun moon rain snow tree leaf flower plant water droplet fire flame snowflake wind"
               " mountain cat dog fish paw earth weather"),
    ("Shape", "square circle triangle hexagon octagon pentagon star heart shape cube box"),
    ("Life", "home house car truck bus train airplane cup coffee food cake gift bed door lamp umbrella"
             " key lock bell clock alarm watch pizza trash rocket anchor"),
]
WORD_TO_GROUP = {}
for group, words in WORD_GROUPS:
    for w in words.split():
        WORD_TO_GROUP.setdefault(w, group)

# (file, family, kind, package, style, count)
LIBRARIES = [
    ("wireframe/free", "", "png", "bootstrap-icons", "plain", 112),
    ("wireframe/charge", "", "png", "@tabler/icons", "outline", 343),
    ("svg/zvLine", "zvLine", "svg", "@tabler/icons", "outline", 633),
    ("svg/zvLineMore", "zvLine", "svg", "@tabler/icons", "outline", 100),
    ("svg/zvFill", "zvFill", "svg", "@tabler/icons", "filled", 155),
    ("svg/zvSharp", "zvSharp", "svg", "bootstrap-icons", "plain", 623),
    ("svg/zvSharpFill", "zvSharpFill", "svg", "bootstrap-icons", "fill", 283),
    ("svg/zvRound", "zvRound", "svg", "@mdi/svg", "plain", 491),
    ("svg/zvRoundLine", "zvRoundLine", "svg", "@mdi/svg", "outline", 427),
]

# The avatar asks for these glyphs by name; they are our own drawings.
AVATARS = [("E900", "secret"), ("E901", "person"), ("E902", "user"), ("E903", "doctor"), ("E904", "contact")]
AVATAR_WORDS = {"secret": ("lock,person", "保密,人"), "person": ("person", "人"), "user": ("user", "用户"),
                "doctor": ("doctor,person", "医生,人"), "contact": ("contact,person", "联系人,人")}

# PNG entries are named after what they show; these keep the names the components ask for.
PNG_NAMES = {("bootstrap-icons", "emoji-smile"): "Emoticon"}


def read_words():
    """English word -> its Chinese words, in the table's order (most used words first)."""
    words = {}
    with open(os.path.join(HERE, "words.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            en, zh = line.rstrip("\n").split("\t")[:2]
            words[en] = zh.split(",")
    return words


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def version(modules, package):
    with open(os.path.join(modules, package, "package.json"), encoding="utf-8") as f:
        return json.load(f)["version"]


def candidates(modules, package, style):
    """(name, source file relative to the package, group or None) of every usable icon."""
    out = []
    if package == "@tabler/icons":
        meta = json.load(open(os.path.join(modules, package, "icons.json"), encoding="utf-8"))
        folder = "icons/" + style
        for name in sorted(os.listdir(os.path.join(modules, package, folder))):
            base = name[:-4]
            cat = meta.get(base, {}).get("category", "")
            if cat == "Brand" or base.startswith("brand-"):
                continue
            out.append((base, folder + "/" + name, TABLER_GROUPS.get(cat)))
    elif package == "bootstrap-icons":
        for name in sorted(os.listdir(os.path.join(modules, package, "icons"))):
            base = name[:-4]
            if (style == "fill") != base.endswith("-fill"):
                continue
            out.append((base, "icons/" + name, None))
    else:
        meta = json.load(open(os.path.join(modules, package, "meta.json"), encoding="utf-8"))
        for e in sorted(meta, key=lambda e: e["name"]):
            base = e["name"]
            if e.get("deprecated") or any("Brand" in t for t in e.get("tags", [])):
                continue
            if (style == "outline") != base.endswith("-outline"):
                continue
            out.append((base, "svg/" + base + ".svg", None))
    return out


def name_words(base, words):
    """The words of an icon's name. A phrase of the word table ("zoom in", "external link")
    counts as one word: its Chinese is the phrase's, not its words' (zoom in is 放大, not 缩放
    and 进), and a name that is a phrase is taken among the one-word names."""
    tokens = [t for t in base.split("-") if t and t not in STYLE_WORDS and not t.isdigit()]
    out = []
    i = 0
    while i < len(tokens):
        for n in range(min(3, len(tokens) - i), 1, -1):
            phrase = " ".join(tokens[i:i + n])
            if phrase in words:
                out.append(phrase)
                i += n
                break
        else:
            out.append(tokens[i])
            i += 1
    return out


def group_of(words, given):
    if given:
        return given
    for w in words:
        # A phrase is in the group of its first word that has one (zoom in: zoom).
        for part in w.split():
            if part in WORD_TO_GROUP:
                return WORD_TO_GROUP[part]
    return "Symbol"


def spread(items, count):
    """Takes count items, one group after another, so every group is represented;
    each group gives its items in the order they come."""
    by_group = {}
    for it in items:
        by_group.setdefault(it["group"], []).append(it)
    chosen = []
    queues = [by_group[g] for g in sorted(by_group)]
    while len(chosen) < count and any(queues):
        for q in queues:
            if q and len(chosen) < count:
                chosen.append(q.pop(0))
    return chosen


def everyday_first(items, word_rank):
    """Orders items as designers reach for them: one-word names, then fewer words, then
    names of often-used words; a plain name before its numbered variants (home, home-2)."""
    def key(it):
        return (len(it["words"]), sum(word_rank[w] for w in it["words"]),
                len(it["base"]) - len("-".join(it["words"])), it["base"])
    return sorted(items, key=key)


def choose(items, count, word_rank):
    """The count items of a library: the one-word names first, the others after them,
    each part spread over the groups."""
    ordered = everyday_first(items, word_rank)
    single = [it for it in ordered if len(it["words"]) == 1]
    chosen = spread(single, count)
    return chosen + spread([it for it in ordered if len(it["words"]) > 1], count - len(chosen))


def camel(base):
    return "".join(w[:1].upper() + w[1:] for w in base.split("-"))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    modules = sys.argv[1]
    words = read_words()
    word_rank = {w: i for i, w in enumerate(words)}
    old = {}
    png_owner = {}  # PNG entry -> the library that holds it: stored pages name it
    if os.path.exists(MANIFEST):
        with open(MANIFEST, encoding="utf-8") as f:
            for line in f:
                if line.startswith("#"):
                    continue
                c = line.rstrip("\n").split("\t")
                old[(c[0], c[4])] = c[2]
                if c[0].startswith("wireframe/"):
                    png_owner[c[1]] = c[0]
    family_of = {l[0]: l[1] for l in LIBRARIES}
    old_code = {(family_of[lib], source): code for (lib, source), code in old.items() if code and lib in family_of}
    rows = []
    used = set()  # (package, source) taken by an earlier library of the same family
    next_code = {}
    png_names = set()
    taken = {}  # family -> code points in use, the manifest's old ones included
    for (lib, _), code in old.items():
        if code and lib in family_of:
            taken.setdefault(family_of[lib], set()).add(int(code, 16))
    for lib, family, kind, package, style, count in LIBRARIES:
        pv = package + "@" + version(modules, package)
        items = []
        for base, source, given in candidates(modules, package, style):
            ws = name_words(base, words)
            if not ws or any(w not in words for w in ws) or (family, source) in used:
                continue
            entry = PNG_NAMES.get((package, base), camel(base)) + ".png"
            if kind == "png" and (entry in png_names or png_owner.get(entry, lib) != lib):
                continue  # one folder: IDs must differ across its libraries
            items.append({"base": base, "source": source, "words": ws, "group": group_of(ws, given)})
        forced = [it for it in items if (package, it["base"]) in PNG_NAMES] if kind == "png" else []
        rest = [it for it in items if it not in forced]
        chosen = forced + choose(rest, count - len(forced), word_rank)
        chosen += [it for it in rest if (lib, it["source"]) in old and it not in chosen]
        # Within its group the library shows the everyday icons first.
        order = {id(it): n for n, it in enumerate(everyday_first(chosen, word_rank))}
        chosen.sort(key=lambda it: (it["group"], order[id(it)]))
        for it in chosen:
            used.add((family, it["source"]))
            zh = []
            for w in it["words"]:
                for z in words[w]:
                    if z not in zh:
                        zh.append(z)
            en = [" ".join(it["words"])] + [w for w in dict.fromkeys(it["words"]) if len(it["words"]) > 1]
            code = ""
            if kind == "png":
                entry = PNG_NAMES.get((package, it["base"]), camel(it["base"])) + ".png"
                png_names.add(entry)
            else:
                code = old_code.get((family, it["source"]), "")
                if not code:
                    n = next_code.get(family, 0xE900)
                    while n in taken.setdefault(family, set()):
                        n += 1
                    code = "%04X" % n
                    next_code[family] = n + 1
                taken.setdefault(family, set()).add(int(code, 16))
                entry = code + ".svg"
            path = os.path.join(modules, package, it["source"])
            rows.append([lib, entry, code, pv, it["source"], sha256(path), it["group"], ",".join(en), ",".join(zh)])
    for code, what in AVATARS:
        source = "resources/avatars/hkiconfontB_%s.svg" % code
        en, zh = AVATAR_WORDS[what]
        rows.append(["svg/hkiconfontB", code + ".svg", code, "zorvane", source,
                     sha256(os.path.join(ROOT, source)), "People/Body", en, zh])
    with open(MANIFEST, "w", encoding="utf-8", newline="\n") as f:
        f.write("# library\tentry\tcode point\tpackage@version\tsource file\tsha256\tgroup\tEnglish words\t"
                "Chinese words\n")
        for r in rows:
            f.write("\t".join(r) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
