#!/usr/bin/env python3
"""Writes the six vector icons of the avatar kind.

The avatar asks the icon library for its icon by asset name. Until an icon
library is installed the program uses these plain stand-ins of our own,
built into the program under :/avatars/<asset name>.

    python3 tools/avatars/gen_avatar_icons.py [--check]

--check only verifies that the committed files match what this script draws.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
OUT = os.path.join(ROOT, "resources", "avatars")

# Every icon is drawn in black on a 1024 unit square; the avatar recolours it.
HEAD_AND_SHOULDERS = "M512,128 A176,176 0 1 1 511.9,128 Z M128,1024 C128,760 300,640 512,640 C724,640 896,760 896,1024 Z"

ICONS = {
    # contact: a head and shoulders
    "hkiconfontB_E904.svg": HEAD_AND_SHOULDERS,
    # person: a smaller head on a wider body
    "hkiconfontB_E901.svg": "M512,160 A160,160 0 1 1 511.9,160 Z M64,1024 C64,740 280,620 512,620 C744,620 960,740 960,1024 Z",
    # user: a head over a rounded body with a collar notch
    "hkiconfontB_E902.svg": "M512,144 A168,168 0 1 1 511.9,144 Z "
                             "M128,1024 C128,760 300,640 440,640 L512,760 L584,640 C724,640 896,760 896,1024 Z",
    # profile: a head in a card
    "hkIonicons_F2D8.svg": "M512,200 A150,150 0 1 1 511.9,200 Z M200,1024 C200,780 340,660 512,660 "
                            "C684,660 824,780 824,1024 Z",
    # doctor: head and shoulders with a cross on the chest
    "hkiconfontB_E903.svg": HEAD_AND_SHOULDERS + " M480,760 L544,760 L544,840 L624,840 L624,904 L544,904 "
                             "L544,984 L480,984 L480,904 L400,904 L400,840 L480,840 Z",
    # secret: head and shoulders with a mask band over the eyes
    "hkiconfontB_E900.svg": HEAD_AND_SHOULDERS + " M300,260 L724,260 L724,340 L300,340 Z",
}


def svg(path):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="1024" height="1024" viewBox="0 0 1024 1024">\n'
            '  <path d="%s" fill="#000000" fill-rule="evenodd" stroke="none"/>\n'
            '</svg>\n' % path)


def main():
    check = "--check" in sys.argv[1:]
    bad = []
    if not check:
        os.makedirs(OUT, exist_ok=True)
    for name, path in sorted(ICONS.items()):
        target = os.path.join(OUT, name)
        text = svg(path)
        if check:
            try:
                with open(target, encoding="utf-8") as f:
                    if f.read() != text:
                        bad.append(name)
            except OSError:
                bad.append(name)
        else:
            with open(target, "w", encoding="utf-8", newline="\n") as f:
                f.write(text)
    if check and bad:
        print("avatar icons differ from the generator: " + ", ".join(bad))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
