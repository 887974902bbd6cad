#!/usr/bin/env python3
"""Prints what a catalogue makes of an original text, for the tests that read
a screen in another language.

    lookup.py PO TEXT

TEXT is the start of an original text as the player reads it (UTF-8; line
breaks before it do not count). Prints the first line that holds anything of
the translation of the first message whose text starts with TEXT. Exits 1
when no translated message does. A text the typewriter types (the template's
"typed by print()") is read as the screen shows it: its first blank ends the
line, and in English the ideographic spaces that join its words are blanks.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pofile  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    header, entries = pofile.read(sys.argv[1])
    english = "Language: en\\n" in header.msgstr
    want = sys.argv[2]
    for e in entries:
        original = pofile.unescape(e.msgid)
        if original.lstrip("\n").startswith(want) and e.msgstr:
            text = pofile.unescape(e.msgstr)
            if any("typed by print()" in x for x in e.extracted):
                text = text.replace(" ", "\n")
                if english:
                    text = text.replace("\u3000", " ")
            lines = [l for l in text.split("\n") if l.strip()]
            print(lines[0] if lines else "")
            return
    sys.exit(f"{sys.argv[1]}: no translated message starts with {want!r}")


main()
