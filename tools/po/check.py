#!/usr/bin/env python3
"""Checks the catalogues against the template and against the console.

    check.py [PO...]

Every po/*.po by default. Reported, one line each (file:line of the msgid),
for each catalogue:
  - a message of po/qiwen.pot that the catalogue lacks, or one it has that
    the template no longer does (run msgmerge: docs/translating.md);
  - a fuzzy or empty translation;
  - a character the game's run-time bytes cannot hold: every text must be
    GBK; a 繁體 text (zh_Hant) must be Big5 too, for a Big5 terminal;
  - a screen the text would make longer: it may have no more line breaks
    ("\\n") than the original, and a text the typewriter types (the
    template's "typed by print()" comment) no more blanks (each one a line
    break there) and exactly its "*" (a two-second stop);
  - a line wider than the console's 80 columns (a double-byte character is
    two) where the original's line fits;
  - a pattern's marks ({1}, {2}...: the platform's texts, platform/texts.h)
    not the original's: each one kept, none added.

With no PO named, the translated notices too (strings/LANG/notice*.nvx):
each must be GBK (and Big5 for zh_Hant), its title the first 17 bytes
ending in its line break, and every line as the board lays it out (a blank
is a line break, "L" the banner, "D" 54 blanks, "E" 49: shell/notice.cpp)
at most 80 columns wide, so a stray marker letter shows.

Exits 1 when anything was reported.
"""
import glob
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import pofile  # noqa: E402
# The game's GBK where Python's differs (the euro sign, one byte 0x80), as
# the compilers' copies of the texts have it.
from gbk_literals import EXTRA  # noqa: E402

COLUMNS = 80
TYPED = "typed by print()"


def gbk(text):
    return b"".join(EXTRA.get(ch) or ch.encode("gbk") for ch in text)


def width(text):
    """Columns on the console: one per byte of GBK (a double-byte character
    takes two)."""
    return len(gbk(text))


def lines_of(text, typed):
    """The text's lines as the console shows them."""
    if typed:
        text = text.replace(" ", "\n").replace("*", "")
    return text.split("\n")


def marks_of(text):
    """A pattern's marks, each once, in order."""
    return sorted(set(re.findall(r"\{[1-9]\}", text)))


def problems(e, typed, lang):
    """What is wrong with one entry, as short sentences."""
    out = []
    if "fuzzy" in e.flags:
        out.append("fuzzy")
    if not e.msgstr:
        out.append("untranslated")
        return out
    try:
        text = pofile.unescape(e.msgstr)
        original = pofile.unescape(e.msgid)
    except ValueError as err:
        return out + [str(err)]
    for ch in text:
        try:
            gbk(ch)
        except UnicodeEncodeError:
            out.append(f"U+{ord(ch):04X} {ch} has no GBK form")
        if lang == "zh_Hant":
            try:
                ch.encode("big5")
            except UnicodeEncodeError:
                out.append(f"U+{ord(ch):04X} {ch} has no Big5 form")
    if out:
        return out
    marks = [("\n", "line breaks")]
    if typed:
        marks.append((" ", "blanks (the typewriter's line breaks)"))
    for mark, name in marks:
        if text.count(mark) > original.count(mark):
            out.append(f"{text.count(mark)} {name} where the original has {original.count(mark)}")
    if marks_of(text) != marks_of(original):
        out.append(f"the marks {' '.join(marks_of(text)) or 'none'} where the original has {' '.join(marks_of(original))}")
    if typed and text.count("*") != original.count("*"):
        out.append(f"{text.count('*')} \"*\" (the typewriter's stops) where the original has {original.count('*')}")
    if out:
        return out
    theirs = lines_of(original, typed)
    for n, mine in enumerate(lines_of(text, typed), 1):
        # A line as wide as the original's same line takes no more rows.
        allowed = max(COLUMNS, width(theirs[n - 1]) if n <= len(theirs) else 0)
        if width(mine) > allowed:
            out.append(f"line {n} is {width(mine)} columns wide")
    return out


def check(path, template):
    lang = os.path.splitext(os.path.basename(path))[0]
    with open(path, encoding="utf-8") as f:
        text = f.read()
    _, entries = pofile.parse(text, path)
    found = 0

    def report(msgid, what):
        nonlocal found
        found += 1
        want = pofile.quote(msgid).split("\n")
        want[0] = "msgid " + want[0]
        lines = text.split("\n")
        line = next((i + 1 for i in range(len(lines)) if lines[i:i + len(want)] == want), 0)
        print(f"{path}:{line}: {what}")

    have = {e.msgid: e for e in entries}
    for msgid in template:
        if msgid not in have:
            print(f"{path}: lacks the message {pofile.quote(msgid).splitlines()[-1]}")
            found += 1
    for e in entries:
        if e.msgid not in template:
            report(e.msgid, "not in po/qiwen.pot")
            continue
        for p in problems(e, template[e.msgid], lang):
            report(e.msgid, p)
    print(f"{path}: {len(entries)} messages, {found} problems")
    return found


TITLE_BYTES = 17
BANNER = "新·奇纹迷阵录"
MARKERS = {" ": "\n", "D": " " * 54, "E": " " * 49, "L": BANNER + "\n"}


def notice_lines(text):
    """A notice's lines as the board shows them: the title, then the body
    with its markers laid out. text: the file decoded from GBK."""
    raw = gbk(text)
    title, body = raw[:TITLE_BYTES].decode("gbk", "replace"), raw[TITLE_BYTES:].decode("gbk", "replace")
    shown = "".join(MARKERS.get(ch, ch) for ch in body)
    return title, (title + "\n" + shown).split("\n")


def check_notice(path, lang):
    """What is wrong with a translated notice, one line each."""
    with open(path, "rb") as f:
        raw = f.read()
    found = []
    try:
        text = raw.decode("gbk").replace("\r\n", "\n")
    except UnicodeDecodeError as err:
        return [f"{path}: byte {err.start} is not GBK"]
    if lang == "zh_Hant":
        for ch in sorted(set(text)):
            try:
                ch.encode("big5")
            except UnicodeEncodeError:
                found.append(f"{path}: U+{ord(ch):04X} {ch} has no Big5 form")
    title, lines = notice_lines(text)
    if not title.endswith("\n"):
        found.append(f"{path}: the title is not the first {TITLE_BYTES} bytes with its line break: {title!r}")
    for n, line in enumerate(lines, 1):
        # In English the board shows the ideographic space that joins words
        # as one blank (shell/prims.h, joins_words).
        shown = width(line.replace("\u3000", " ") if lang == "en" else line)
        if shown > COLUMNS:
            found.append(f"{path}: shown line {n} is {shown} columns wide (a marker letter?)")
    return found


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    paths = argv or sorted(glob.glob(os.path.join(root, "po", "*.po")))
    _, pot = pofile.read(os.path.join(root, "po", "qiwen.pot"))
    template = {e.msgid: any(c.startswith(TYPED) for c in e.extracted) for e in pot}
    bad = sum(check(p, template) for p in paths)
    if not argv:
        for path in sorted(glob.glob(os.path.join(root, "strings", "*", "notice*.nvx"))):
            found = check_notice(path, os.path.basename(os.path.dirname(path)))
            for line in found:
                print(line)
            print(f"{path}: {len(found)} problems")
            bad += len(found)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
