#!/usr/bin/env python3
"""The page's own font: a CJK monospace cut down to the characters the game
can show. Run by the web build (cmake/web.cmake):

    font_subset.py FONT FACE OUT.woff2 OUT-LICENSE.txt COPYRIGHT_FILE KIND:SOURCE...
    font_subset.py --list KIND:SOURCE...      (the characters, one line, UTF-8)

FONT is a .ttc/.otf (FACE its face number). Each SOURCE is one of the texts
the page can draw, read by its KIND:

    cpp   a C++ source (UTF-8): its string literals, escapes resolved, as
          the game writes them (their bytes UTF-8 where they are, the rest
          GBK)
    gbk   a text in GBK (the notice board's files)
    utf8  a text in UTF-8, every character of it (the page's own files,
          a translation's catalogue)

On the screen the game's "·" (GBK A1A4) is drawn as "・" (U+30FB, one
character two cells wide): both go in. So does the whole of printable ASCII
(what a player types at a prompt). The font's vertical metrics are its typo
metrics (880/-120 of 1000 units in Noto Sans Mono CJK, one em in all), which
the browser uses once the font says so: a cell is one em high and half an
em wide, so the game's grid keeps its 1:2 cells and walls touch. The
licence (the font's copyright and the SIL Open Font License text, from
COPYRIGHT_FILE, Debian's copyright file of the font package) goes beside
it. Exit status 2 with a message on stderr when fontTools or brotli is
missing.
"""
import os
import re
import sys

# The sources' literals are read by the catalogue extractor's lexer (the
# GBK converter's pieces of it), as the compiler reads them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tools', 'po'))
from extract import tokens  # noqa: E402

ESCAPE = re.compile(r"""\\(x[0-9A-Fa-f]+|[0-7]{1,3}|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|.)""", re.S)
SIMPLE = {'n': 10, 't': 9, 'r': 13, 'a': 7, 'b': 8, 'f': 12, 'v': 11, '0': 0}


def literal_bytes(body):
    """The bytes of a literal's body, its escapes resolved."""
    out, at = bytearray(), 0
    for m in ESCAPE.finditer(body):
        out += body[at:m.start()].encode('utf-8')
        e = m.group(1)
        if e[0] == 'x':
            out.append(int(e[1:], 16) & 0xFF)
        elif e[0] in 'uU':
            out += chr(int(e[1:], 16)).encode('utf-8')
        elif e[0] in '01234567':
            out.append(int(e, 8) & 0xFF)
        else:
            out.append(SIMPLE.get(e, ord(e[0]) & 0xFF))
        at = m.end()
    out += body[at:].encode('utf-8')
    return bytes(out)


def decode(data):
    """Bytes the game writes: UTF-8 where they are (the escapes of the
    terminal's own characters), GBK otherwise (the game's texts)."""
    try:
        return data.decode('utf-8')
    except UnicodeDecodeError:
        return data.decode('gbk', errors='ignore')


def cpp_texts(source, path):
    for kind, body, _ in tokens(source, path):
        if kind == 'str':
            yield decode(literal_bytes(body))


def texts(source):
    kind, _, path = source.partition(':')
    data = open(path, 'rb').read()
    if kind == 'cpp':
        return list(cpp_texts(data.decode('utf-8'), path))
    if kind == 'gbk':
        return [data.decode('gbk', errors='ignore')]
    if kind == 'utf8':
        return [data.decode('utf-8')]
    sys.exit(f'font_subset.py: {source}: no kind "{kind}" (cpp, gbk, utf8)')


def characters(sources):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for source in sources:
        for text in texts(source):
            chars.update(c for c in text if c.isprintable() and c != '\ufffd')
    if '\u00b7' in chars:
        chars.add('\u30fb')
    return ''.join(sorted(chars))


def licence(font, copyright_file):
    name = font['name']
    lines = [str(name.getDebugName(1)) + ' (subset for this page)', '']
    for nid in (0, 13, 14):
        s = name.getDebugName(nid)
        if s:
            lines += [s, '']
    # The OFL's own text: the SIL-1.1 paragraph of the package's copyright
    # file, without its one-space indent ("." is an empty line there).
    try:
        text = open(copyright_file, encoding='utf-8').read().split('\n')
    except OSError:
        text = []
    body, on = [], False
    for line in text:
        if line.startswith('License: SIL-1.1') or line.startswith('License: OFL-1.1'):
            on, body = True, []
            continue
        if on:
            if not line.startswith(' '):
                if len(body) > 20:
                    break
                on = False
                continue
            body.append('' if line.strip() == '.' else line[1:])
    lines += body if len(body) > 20 else ['SIL Open Font License 1.1: https://openfontlicense.org']
    return '\n'.join(lines).rstrip() + '\n'


def main(argv):
    if len(argv) >= 2 and argv[1] == '--list':
        sys.stdout.buffer.write(characters(argv[2:]).encode('utf-8') + b'\n')
        return
    if len(argv) < 7:
        sys.exit('usage: font_subset.py FONT FACE OUT.woff2 OUT-LICENSE.txt COPYRIGHT_FILE KIND:SOURCE...')
    try:
        import brotli  # noqa: F401  (woff2 needs it)
        from fontTools import subset
        from fontTools.ttLib import TTFont
    except ImportError as e:
        print(f'font_subset.py: {e}: install python3-fonttools and python3-brotli', file=sys.stderr)
        sys.exit(2)
    font_path, face, out, out_licence, copyright_file = argv[1], int(argv[2]), argv[3], argv[4], argv[5]
    text = characters(argv[6:])
    font = TTFont(font_path, fontNumber=face, lazy=False)
    options = subset.Options()
    options.flavor = 'woff2'
    # A terminal shapes nothing (no ligatures, kerning or vertical forms in a
    # monospace grid) and browsers hint no CFF outlines of their own: both
    # go, and the subroutines are inlined (woff2 packs them better): 116 KB
    # instead of 240 for the game's characters.
    options.layout_features = []
    options.hinting = False
    options.desubroutinize = True
    options.notdef_outline = True
    sub = subset.Subsetter(options)
    sub.populate(text=text)
    sub.subset(font)
    os2, hhea = font['OS/2'], font['hhea']
    # One em from the typo ascender to the descender, and the browser told
    # to use them (USE_TYPO_METRICS): the line is one em.
    hhea.ascent, hhea.descent, hhea.lineGap = os2.sTypoAscender, os2.sTypoDescender, 0
    os2.sTypoLineGap = 0
    os2.usWinAscent, os2.usWinDescent = max(os2.sTypoAscender, 0), max(-os2.sTypoDescender, 0)
    if os2.version < 4:
        os2.version = 4
    os2.fsSelection |= 1 << 7
    font.flavor = 'woff2'
    font.save(out)
    with open(out_licence, 'w', encoding='utf-8') as f:
        f.write(licence(font, copyright_file))
    print(f'font_subset.py: {len(text)} characters into {out}')


if __name__ == '__main__':
    main(sys.argv)
