#!/usr/bin/env python3
"""Writes the catalogue template: every text of the game, as the sources hold it.

    extract.py [--check] [ROOT]

Reads the C++ sources under ROOT (the repository, by default the one this
script lives in): shell/, screens/ and levels/. A message is one string
literal, adjacent literals joined (only blanks and comments between them),
in the C escape form the source writes it (a raw literal as an ordinary
one would write it; u8, u, U and L literals are not the game's GBK texts
and are skipped); every literal holding a non-ASCII character is one,
except the pictures: a literal that is exactly one of the maze glyphs
(PICTURES) stays the same in every language and is not a message. Each message gets a "#:" reference (file:line) for every
place it occurs, and a "#." comment from the source where one is near: the
comment lines just above the statement that holds it, or the comment at the
end of its line. A text the typewriter types (a constant handed to print,
story_stop, end_screen or win_screen as the story) says so in one more
"#." line, for the translator and for tools/po/check.py.

Writes ROOT/po/qiwen.pot; with --check writes nothing and exits 1 when the
file there differs from what would be written (the catalogues are current).
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import pofile  # noqa: E402
# The GBK converter reads the sources' literals the same way: its pieces of
# the lexer are shared here.
from gbk_literals import ENCODING_PREFIXES, IDENT, Failure, literal_end, number_end, opens_raw, raw_literal, word_end  # noqa: E402

# The maze glyphs and the other pictures: one double-width character that
# stands for a thing on a map (the wall, the door, the player, the key, the
# look-alike wall, the candy, the flowers, the stone, the monster, the
# flashlight and the television, 墨哥, the spikes, the light, the bullets,
# the jet pack, the blast of level 5).
PICTURES = set("墙门我钥樯糖花石怪电墨刺光弹喷炸")

FOLDERS = ("shell", "screens", "levels")
SUFFIXES = (".cpp", ".h")


def escaped(raw_body):
    """A raw literal's text in the C escape form an ordinary literal gives it."""
    return raw_body.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n").replace("\t", "\\t")


def tokens(text, path):
    """Yields (kind, value, line) for the tokens of a source, as C++ reads
    them: kind is "str" (an ordinary string literal's text in C escape form,
    raw literals written as ordinary ones), "comment", or "code" (any other
    token, each of which ends a run of joined literals)."""
    i, n, line = 0, len(text), 1
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c in " \t\r\f\v":
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            yield "comment", text[i + 2:end].strip(), line
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            if end < 0:
                raise Failure(f"{path}:{line}: unterminated comment")
            body = text[i + 2:end]
            yield "comment", body.strip(), line
            line += body.count("\n")
            i = end + 2
        elif c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            j = number_end(text, i)
            yield "code", text[i:j], line
            i = j
        elif c in "\"'":
            stop = literal_end(text, i, lambda: f"{path}:{line}")
            yield ("str" if c == '"' else "code"), text[i + 1:stop - 1], line
            i = stop
        elif c in IDENT:
            j = word_end(text, i)
            word = text[i:j]
            if opens_raw(text, word, j):
                body, stop = raw_literal(text, j, lambda: f"{path}:{line}")
                # Only R"(...)" is the game's GBK text; u8R, LR... are not.
                yield ("str", escaped(body), line) if word == "R" else ("code", word, line)
                line += body.count("\n")
                i = stop
            elif word in ENCODING_PREFIXES and j < n and text[j] in "\"'":
                # u8"...", L"...": not the game's GBK texts.
                i = literal_end(text, j, lambda: f"{path}:{line}")
                yield "code", word, line
            else:
                yield "code", word, line
                i = j
        else:
            yield "code", c, line
            i += 1


def nearby_comment(lines, first, last, trailing):
    """The source's comment for a message on lines first-last (1-based): the
    comment at the end of its last line, else the block of comment lines
    just above the statement that holds it."""
    if trailing:
        return trailing
    k = first - 2  # the line above, 0-based
    # Up through the start of the statement (a declaration's "... =" line).
    for _ in range(3):
        if k < 0:
            return []
        above = lines[k].strip()
        if above.startswith("//") or not above or above.endswith((";", "{", "}", ",")):
            break
        k -= 1
    block = []
    while k >= 0 and lines[k].strip().startswith("//"):
        block.insert(0, lines[k].strip()[2:].strip())
        k -= 1
    # A turn's step numbers ("// 4, 5.") say nothing to a translator.
    return [] if all(re.fullmatch(r"[\d.,\s-]*", c) for c in block) else block


# The typewriter's callers and which argument is the typed text: print(text,
# h), story_stop(h, text), end_screen(h, story, closing), win_screen(h,
# story, ...), and level 3's fail(h, story) over end_screen.
TYPED_ARGUMENT = {"print": 0, "story_stop": 1, "end_screen": 1, "win_screen": 1, "fail": 1}
TYPED = "typed by print(): a blank is a line break, \"*\" a two-second stop"


def arguments(text, open_paren):
    """The top-level arguments of the call whose "(" is at open_paren."""
    depth, start, args = 0, open_paren + 1, []
    for i in range(open_paren, len(text)):
        ch = text[i]
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[start:i])
                return args
        elif ch == "," and depth == 1:
            args.append(text[start:i])
            start = i + 1
    return args


def typed_names(text):
    """The names of the constants a source hands to the typewriter."""
    names = set()
    for m in re.finditer(r"\b(" + "|".join(TYPED_ARGUMENT) + r")\s*\(", text):
        args = arguments(text, m.end() - 1)
        k = TYPED_ARGUMENT[m.group(1)]
        if k < len(args):
            names.update(re.findall(r"\bk[A-Z]\w*", args[k]))
    return names


def messages_of(path, rel):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    lines = text.split("\n")
    typed = typed_names(text)
    found = []  # (msgid, line, comments)
    run = None  # [pieces, first line, last line, the constant it initializes]
    recent = []  # the last two code tokens before a run
    comments_on = {}  # line -> comment text at the end of a code line

    def close():
        nonlocal run
        if run is None:
            return
        msgid = "".join(run[0])
        if any(ord(ch) >= 0x80 for ch in msgid) and msgid not in PICTURES:
            first, last = run[1], run[2]
            trailing = comments_on.get(last)
            notes = nearby_comment(lines, first, last, [trailing] if trailing else [])
            if run[3] in typed:
                notes = notes + [TYPED]
            found.append((msgid, first, notes))
        run = None

    pending = []
    for kind, value, line in tokens(text, rel):
        pending.append((kind, value, line))
    # Comments at the end of a code line (after some token on that line).
    code_lines = {line for kind, _, line in pending if kind != "comment"}
    for kind, value, line in pending:
        if kind == "comment" and line in code_lines and not value.startswith("clang-format"):
            comments_on[line] = value
    for kind, value, line in pending:
        if kind == "str":
            if run is None:
                name = recent[0] if len(recent) == 2 and recent[1] == "=" else None
                run = [[value], line, line, name]
            else:
                run[0].append(value)
                run[2] = line
        elif kind == "comment":
            continue  # a comment between two literals still joins them
        else:
            close()
            recent = (recent + [value])[-2:]
    close()
    return found


def sources(root):
    for folder in FOLDERS:
        base = os.path.join(root, folder)
        for name in sorted(os.listdir(base)):
            if name.endswith(SUFFIXES):
                yield os.path.join(base, name), f"{folder}/{name}"


HEADER_COMMENTS = [
    "The texts of 新·奇纹迷阵录, as the game's sources hold them.",
    "Written by tools/po/extract.py; do not edit by hand.",
    "",
]
HEADER = (
    "Project-Id-Version: qiwen\\n"
    "PO-Revision-Date: YEAR-MO-DA HO:MI+ZONE\\n"
    "Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n"
    "Language-Team: LANGUAGE <LL@li.org>\\n"
    "Language: \\n"
    "MIME-Version: 1.0\\n"
    "Content-Type: text/plain; charset=UTF-8\\n"
    "Content-Transfer-Encoding: 8bit\\n"
)


def template(root):
    order = []
    refs = {}
    notes = {}
    for path, rel in sources(root):
        for msgid, line, comments in messages_of(path, rel):
            if msgid not in refs:
                order.append(msgid)
                refs[msgid] = []
                notes[msgid] = []
            if f"{rel}:{line}" not in refs[msgid]:
                refs[msgid].append(f"{rel}:{line}")
            for c in comments:
                if c not in notes[msgid]:
                    notes[msgid].append(c)
    entries = []
    for msgid in order:
        e = pofile.Entry()
        e.extracted = notes[msgid]
        e.refs = refs[msgid]
        e.msgid = msgid
        entries.append(e)
    return pofile.format_file(HEADER_COMMENTS, HEADER, entries)


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv if a != "--check"]
    root = rest[0] if rest else os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    try:
        pot = template(root)
    except Failure as e:
        print(f"extract.py: {e}", file=sys.stderr)
        return 1
    target = os.path.join(root, "po", "qiwen.pot")
    if check:
        try:
            with open(target, encoding="utf-8") as f:
                current = f.read()
        except OSError:
            current = None
        if current != pot:
            print(f"extract.py: {target} is not current; run tools/po/extract.py", file=sys.stderr)
            return 1
        return 0
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w", encoding="utf-8") as f:
        f.write(pot)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
