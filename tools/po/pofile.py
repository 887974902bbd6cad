"""Reading and writing the game's PO files (python3, standard library only).

A file is a header entry and a list of Entry; strings stay in their C escape
form, as the game's sources write them.
"""
import re


class Entry:
    def __init__(self):
        self.translator = []  # "# ..." lines, without "# "
        self.extracted = []   # "#. ..." lines, without "#. "
        self.refs = []        # "#: file:line"
        self.flags = []       # "#, fuzzy" and the like
        self.previous = []    # "#| ..." lines (msgmerge --previous), as they stand
        self.msgid = ""
        self.msgstr = ""


def quote(s):
    """A string as a PO file writes it: one line, or "" then one line per
    piece ending in \\n."""
    pieces = []
    rest = s
    while "\\n" in rest:
        k = rest.index("\\n") + 2
        pieces.append(rest[:k])
        rest = rest[k:]
    if rest:
        pieces.append(rest)
    if len(pieces) <= 1:
        return f'"{s}"'
    return '""\n' + "\n".join(f'"{p}"' for p in pieces)


def format_entry(e):
    lines = [f"# {t}" if t else "#" for t in e.translator]
    lines += [f"#. {t}" if t else "#." for t in e.extracted]
    # The references fill lines of at most 79 columns, as msgmerge writes them.
    ref_line = ""
    for r in e.refs:
        if ref_line and len(ref_line) + 1 + len(r) > 79:
            lines.append(ref_line)
            ref_line = ""
        ref_line = (ref_line or "#:") + " " + r
    if ref_line:
        lines.append(ref_line)
    if e.flags:
        lines.append("#, " + ", ".join(e.flags))
    lines += e.previous
    lines.append("msgid " + quote(e.msgid))
    lines.append("msgstr " + quote(e.msgstr))
    return "\n".join(lines) + "\n"


def format_file(header_comments, header, entries):
    """header_comments: lines of the file's opening comment; header: the
    header entry's msgstr (C escape form)."""
    h = Entry()
    h.translator = header_comments
    h.msgstr = header
    return "\n".join([format_entry(h)] + [format_entry(e) for e in entries])


_STRING = re.compile(r'^"(.*)"\s*$')


def parse(text, path="<po>"):
    """Returns (header Entry, [Entry]) of a PO file; raises ValueError on
    what it cannot read."""
    entries = []
    e = Entry()
    field = None
    seen_keyword = False

    def finish():
        nonlocal e, field, seen_keyword
        if seen_keyword:
            entries.append(e)
        e = Entry()
        field = None
        seen_keyword = False

    for n, raw in enumerate(text.split("\n"), 1):
        line = raw.rstrip("\r")
        if not line.strip():
            if seen_keyword:
                finish()
            continue
        if line.startswith("#"):
            if seen_keyword:
                finish()
            if line.startswith("#."):
                e.extracted.append(line[3:] if line.startswith("#. ") else line[2:])
            elif line.startswith("#:"):
                e.refs.extend(line[2:].split())
            elif line.startswith("#,"):
                e.flags.extend(f.strip() for f in line[2:].split(",") if f.strip())
            elif line.startswith("#|"):
                e.previous.append(line)
            elif line.startswith("#~"):
                raise ValueError(f"{path}:{n}: an obsolete entry: drop them with msgattrib --no-obsolete")
            else:
                e.translator.append(line[2:] if line.startswith("# ") else line[1:])
            continue
        m = re.match(r'^(msgid|msgstr)\s+(".*)$', line)
        if m:
            field = m.group(1)
            if field == "msgid" and seen_keyword:
                raise ValueError(f"{path}:{n}: msgid without the msgstr before it")
            seen_keyword = True
            line = m.group(2)
        s = _STRING.match(line)
        if not s or field is None:
            raise ValueError(f"{path}:{n}: cannot read: {line}")
        setattr(e, field, getattr(e, field) + s.group(1))
    finish()
    if not entries or entries[0].msgid != "":
        raise ValueError(f"{path}: no header entry")
    return entries[0], entries[1:]


def read(path):
    with open(path, encoding="utf-8") as f:
        return parse(f.read(), path)


_ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "a": "\a", "b": "\b", "f": "\f", "r": "\r", "v": "\v"}


def unescape(s):
    """The text a C escape form stands for (the escapes the sources use)."""
    out = []
    i = 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            c = s[i + 1]
            if c in _ESCAPES:
                out.append(_ESCAPES[c])
                i += 2
                continue
            if c in "01234567":
                j = i + 1
                while j < len(s) and j < i + 4 and s[j] in "01234567":
                    j += 1
                out.append(chr(int(s[i + 1:j], 8)))
                i = j
                continue
            raise ValueError(f"unknown escape \\{c}")
        out.append(s[i])
        i += 1
    return "".join(out)
