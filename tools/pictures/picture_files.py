"""Writes a generator's pictures into its folder, or checks that the folder
holds exactly them (the --check mode the tests run)."""

import os


def write_or_check(out, want, script, label, check):
    have = {n for n in os.listdir(out) if n.endswith(".svg")} if os.path.isdir(out) else set()
    if check:
        bad = []
        for name, text in sorted(want.items()):
            path = os.path.join(out, name)
            if name not in have:
                bad.append(f"missing {path}")
            elif open(path, encoding="utf-8").read() != text:
                bad.append(f"differs {path}")
        for name in sorted(have - set(want)):
            bad.append(f"left over {os.path.join(out, name)}")
        if bad:
            print("\n".join(bad))
            print(f"run {script} and commit the result")
            return 1
        print(f"{len(want)} {label} up to date")
        return 0
    os.makedirs(out, exist_ok=True)
    for name in have - set(want):
        os.remove(os.path.join(out, name))
    for name, text in want.items():
        with open(os.path.join(out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    print(f"wrote {len(want)} {label} to {out}")
    return 0
