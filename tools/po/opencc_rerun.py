#!/usr/bin/env python3
"""Runs OpenCC's s2twp over the 繁體 catalogue again and reports where the
hand review differs from it.

    opencc_rerun.py [--fill] [PO]

PO is po/zh_Hant.po by default. Every msgid goes through `opencc -c
s2twp.json` (Debian's opencc; needed here only, never by the game). A
msgstr that differs from the converter's text must say so in a translator
comment "# s2twp: TEXT" holding exactly that text; one that agrees must
carry no such comment. Reported, one line each (file:line of the msgid):
  reviewed  the review differs from s2twp, as its comment says (informative)
  unmarked  the msgstr differs from s2twp and has no "# s2twp:" comment
  stale     the comment no longer holds what s2twp writes now (OpenCC changed,
            or the msgid did): look at the text again, then update the comment
  needless  a "# s2twp:" comment on a msgstr that agrees with s2twp

--fill gives every empty msgstr (a new message after msgmerge) s2twp's text
and writes PO back: the first draft, to be reviewed by hand.

Exits 1 when anything but "reviewed" was reported, 0 otherwise.
"""
import difflib
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pofile  # noqa: E402

MARK = "s2twp: "


def s2twp(texts):
    """The converter's text of each of texts (C escape form, one line each)."""
    if not texts:
        return []
    run = subprocess.run(["opencc", "-c", "s2twp.json"], input="\n".join(texts) + "\n",
                         capture_output=True, text=True, check=True)
    out = run.stdout.split("\n")
    if out and out[-1] == "":
        out.pop()
    if len(out) != len(texts):
        raise RuntimeError(f"opencc gave {len(out)} lines for {len(texts)}")
    return out


def line_of(text, msgid):
    """The line of the file where msgid's entry starts (for reports)."""
    want = pofile.quote(msgid).split("\n")
    want[0] = "msgid " + want[0]
    lines = text.split("\n")
    for i in range(len(lines) - len(want) + 1):
        if lines[i:i + len(want)] == want:
            return i + 1
    return 0


def changes(before, after):
    """Where after differs from before, as "old→new" pieces."""
    m = difflib.SequenceMatcher(None, before, after, autojunk=False)
    return ", ".join(f"{before[a0:a1]}→{after[b0:b1]}" for op, a0, a1, b0, b1 in m.get_opcodes() if op != "equal")


def main(argv):
    fill = "--fill" in argv
    rest = [a for a in argv if a != "--fill"]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    path = rest[0] if rest else os.path.join(root, "po", "zh_Hant.po")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    header, entries = pofile.parse(text, path)
    converted = s2twp([e.msgid for e in entries])

    if fill:
        filled = 0
        for e, t in zip(entries, converted):
            if not e.msgstr:
                e.msgstr = t
                filled += 1
        with open(path, "w", encoding="utf-8") as f:
            f.write(pofile.format_file(header.translator, header.msgstr, entries))
        print(f"{path}: {filled} new messages given s2twp's text; review them")
        return 0

    bad = 0
    reviewed = 0
    for e, t in zip(entries, converted):
        marks = [c[len(MARK):] for c in e.translator if c.startswith(MARK)]
        where = f"{path}:{line_of(text, e.msgid)}"
        if e.msgstr == t:
            if marks:
                print(f"{where}: needless: the msgstr agrees with s2twp")
                bad += 1
        elif not marks:
            print(f"{where}: unmarked: s2twp writes {t}")
            bad += 1
        elif marks[-1] != t:
            print(f"{where}: stale: s2twp now writes {t}")
            bad += 1
        else:
            print(f"{where}: reviewed: {changes(t, e.msgstr)}")
            reviewed += 1
    print(f"{len(entries)} messages, {len(entries) - reviewed - bad} as s2twp writes them, "
          f"{reviewed} reviewed, {bad} to look at")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
