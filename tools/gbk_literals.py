#!/usr/bin/env python3
"""Writes a copy of a UTF-8 C++ source in which the game's texts are GBK.

    gbk_literals.py SOURCE OUTPUT

Used by cmake/gbk-literals.cmake for compilers that have no GBK execution
character set (Clang, Apple clang, emcc). Every non-ASCII character inside an
ordinary string or character literal ("...", '...', R"(...)") becomes its GBK
bytes as octal escapes ("墙A" -> "\\307\\275A": three digits each, so what
follows cannot run on into an escape, and the literal stays one literal, which
array initializers need to stay warning-free). Everything else (comments, u8/u/U/L
literals, code) is copied unchanged, and the line structure is kept, so one
#line directive at the top points diagnostics and __FILE__ at SOURCE.

Exits 1 with SOURCE:LINE on a character GBK cannot hold (as GCC's
-fexec-charset=GBK would refuse it) and on an unterminated literal.
"""
import os
import sys

IDENT = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_")
ENCODING_PREFIXES = {"L", "u", "U", "u8"}


class Failure(Exception):
    pass


# Where Python's GBK table differs from glibc's iconv (GCC's -fexec-charset)
# and Windows' code page 936 (MSVC): the euro sign. Over the rest of the BMP
# Python and glibc give the same bytes (compared character by character).
EXTRA = {"\u20ac": b"\x80"}


def gbk_escapes(ch, where):
    try:
        data = EXTRA.get(ch) or ch.encode("gbk")
    except UnicodeEncodeError:
        raise Failure(f"{where}: U+{ord(ch):04X} has no GBK form")
    # Octal: a byte of 0x80 or more takes exactly three digits, so no digit
    # that follows can run on into the escape (as it would into \\x..).
    return "".join(f"\\{b:03o}" for b in data)


def convert_body(body, where):
    """The text between the quotes of an ordinary literal, GBK-escaped."""
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\":
            out.append(body[i:i + 2])  # an escape of the source, kept
            i += 2
            continue
        out.append(gbk_escapes(c, where) if ord(c) >= 0x80 else c)
        i += 1
    return "".join(out)


def raw_to_ordinary(body, where):
    """A raw literal's text as ordinary literals, one per source line."""
    pieces = []
    for n, line in enumerate(body.split("\n")):
        text = line.replace("\\", "\\\\").replace('"', '\\"')
        pieces.append(convert_body(text, f"{where[0]}:{where[1] + n}"))
    return '"' + '\\n"\n"'.join(pieces) + '"'


def convert(text, path):
    out = []
    i = 0
    n = len(text)
    line = 1

    def here():
        return f"{path}:{line}"

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            out.append(c)
            i += 1
        elif text.startswith("//", i):
            j = i
            while j < n and text[j] != "\n":
                if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                    j += 1
                    line += 1
                j += 1
            out.append(text[i:j])
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            if j < 0:
                raise Failure(f"{here()}: unterminated comment")
            j += 2
            line += text.count("\n", i, j)
            out.append(text[i:j])
            i = j
        elif c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            j = number_end(text, i)
            out.append(text[i:j])
            i = j
        elif c in IDENT:
            j = word_end(text, i)
            word = text[i:j]
            if opens_raw(text, word, j):
                body, stop = raw_literal(text, j, here)
                if word == "R" and any(ord(ch) >= 0x80 for ch in body):
                    out.append(raw_to_ordinary(body, (path, line)))
                else:
                    out.append(text[i:stop])
                line += body.count("\n")
                i = stop
            elif word in ENCODING_PREFIXES and j < n and text[j] in "\"'":
                # u8"...", L"...": not the game's GBK; kept as written.
                stop = literal_end(text, j, here)
                out.append(text[i:stop])
                line += text.count("\n", i, stop)  # line splices
                i = stop
            else:
                out.append(word)
                i = j
        elif c in "\"'":
            stop = literal_end(text, i, here)
            out.append(c + convert_body(text[i + 1:stop - 1], here()) + c)
            line += text.count("\n", i, stop)  # line splices
            i = stop
        else:
            out.append(c)
            i += 1
    return "".join(out)


def number_end(text, start):
    """The index just past the number at text[start], with its digit
    separators (1'000) and exponents."""
    j = start + 1
    while j < len(text):
        d = text[j]
        if d in IDENT or d == ".":
            j += 1
        elif d == "'" and j + 1 < len(text) and text[j + 1] in IDENT:
            j += 1
        elif d in "+-" and text[j - 1] in "eEpP":
            j += 1
        else:
            break
    return j


def word_end(text, start):
    """The index just past the name (or literal prefix) at text[start]."""
    j = start
    while j < len(text) and text[j] in IDENT:
        j += 1
    return j


def opens_raw(text, word, j):
    """Whether `word`, ending at text[j], is the prefix of a raw literal
    (R, u8R, uR, UR, LR) whose quote follows."""
    return word.endswith("R") and word[:-1] in ENCODING_PREFIXES | {""} and j < len(text) and text[j] == '"'


def raw_literal(text, start, here):
    """(body, index just past it) of the raw literal whose quote is at
    text[start] (its prefix before it)."""
    close = text.find("(", start)
    delim = text[start + 1:close]
    end = text.find(")" + delim + '"', close) if close >= 0 else -1
    if end < 0:
        raise Failure(f"{here()}: unterminated raw literal")
    return text[close + 1:end], end + len(delim) + 2


def literal_end(text, start, here):
    """The index just past the literal opening at text[start]."""
    quote = text[start]
    j = start + 1
    while j < len(text):
        d = text[j]
        if d == "\\":
            j += 2
        elif d == quote:
            return j + 1
        elif d == "\n":
            break
        else:
            j += 1
    raise Failure(f"{here()}: unterminated literal")


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    source, output = argv[1], argv[2]
    with open(source, encoding="utf-8", newline="") as f:
        text = f.read()
    try:
        converted = convert(text, source)
    except Failure as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    quoted = os.path.abspath(source).replace("\\", "/").replace('"', '\\"')
    result = f'#line 1 "{quoted}"\n' + converted
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    temp = output + ".tmp"
    with open(temp, "w", encoding="utf-8", newline="") as f:
        f.write(result)
    os.replace(temp, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
