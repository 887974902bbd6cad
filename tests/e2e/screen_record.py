"""What a terminal shows, read off the record of every byte the game wrote
to it (kitty's --dump-bytes, tmux's pipe-pane), for the end-to-end tests.

    python3 screen_record.py last RECORD ROWS COLS PATTERN
        the last match of the regular expression PATTERN on the screen
        after any frame of the record
"""
import re
import sys
import unicodedata

ESCAPE = re.compile(rb"\x1b\[([0-?]*)[ -/]*([@-~])|\x1b[^\[]|([\x00-\x1f\x7f])|([^\x00-\x1f\x7f\x1b]+)")
# A frame that could be seen torn comes as one synchronized update; a small
# one (a step, a character of the typewriter) comes without the markers.
FRAME_BEGIN = b"\x1b[?2026h"
FRAME_END = b"\x1b[?2026l"

class Screen:
    """The cells the terminal shows, from the bytes the game wrote: its
    frames send only what changed, so each screen is read off a model of
    the terminal (text, line wrap, scrolling, CR, LF, BS, the cursor moves,
    erases and deletions the game uses; colours are left out)."""
    def __init__(self, rows, cols):
        self.rows, self.cols = rows, cols
        self.cells = [[" "] * self.cols for _ in range(self.rows)]
        self.r = self.c = 0
        self.wrap = False

    def lf(self):
        self.wrap = False
        if self.r + 1 < self.rows:
            self.r += 1
        else:
            self.cells.pop(0)
            self.cells.append([" "] * self.cols)

    def put(self, ch):
        w = 2 if unicodedata.east_asian_width(ch) in "WF" else 1
        if self.wrap or self.c + w > self.cols:
            self.c = 0
            self.lf()
        line = self.cells[self.r]
        if line[self.c] == "" and self.c > 0:
            line[self.c - 1] = " "  # a wide character loses both halves
        if self.c + w < self.cols and line[self.c + w] == "":
            line[self.c + w] = " "
        line[self.c] = ch
        if w == 2:
            line[self.c + 1] = ""
        self.c += w
        if self.c >= self.cols:
            self.c, self.wrap = self.cols - 1, True

    def csi(self, params, final):
        if params[:1] in (b"?", b">", b"<", b"="):
            if params == b"?1049" and final == b"h":
                self.cells = [[" "] * self.cols for _ in range(self.rows)]
            return
        ps = [int(p) if p else 0 for p in params.split(b";")]
        a = ps[0]
        b = ps[1] if len(ps) > 1 else 0
        n = max(1, a)
        self.wrap = final == b"m" and self.wrap
        clamp = lambda v, hi: max(0, min(v, hi - 1))
        if final in b"Hf":
            self.r, self.c = clamp(max(1, a) - 1, self.rows), clamp(max(1, b) - 1, self.cols)
        elif final == b"A":
            self.r = clamp(self.r - n, self.rows)
        elif final == b"B":
            self.r = clamp(self.r + n, self.rows)
        elif final == b"C":
            self.c = clamp(self.c + n, self.cols)
        elif final == b"D":
            self.c = clamp(self.c - n, self.cols)
        elif final == b"G":
            self.c = clamp(n - 1, self.cols)
        elif final == b"d":
            self.r = clamp(n - 1, self.rows)
        elif final == b"P":
            k = min(n, self.cols - self.c)
            line = self.cells[self.r]
            self.cells[self.r] = line[: self.c] + line[self.c + k :] + [" "] * k
        elif final == b"K":
            self.cells[self.r][self.c:] = [" "] * (self.cols - self.c)
        elif final == b"J":
            first = 0 if a == 2 else self.r + 1
            if a != 2:
                self.cells[self.r][self.c:] = [" "] * (self.cols - self.c)
            for r in range(first, self.rows):
                self.cells[r] = [" "] * self.cols

    def feed(self, data):
        for m in ESCAPE.finditer(data):
            params, final, ctl, text = m.groups()
            if final is not None:
                self.csi(params, final)
            elif ctl == b"\r":
                self.c, self.wrap = 0, False
            elif ctl == b"\n":
                self.lf()
            elif ctl == b"\b":
                self.c, self.wrap = max(0, self.c - 1), False
            elif text is not None:
                for ch in text.decode("utf-8", "replace"):
                    self.put(ch)

    def text(self):
        rows = ["".join(line).rstrip() for line in self.cells]
        while rows and not rows[-1]:
            rows.pop()
        return "\n".join(rows) + "\n"

def piece_ends(data):
    """Where each piece of the record `data` that leaves the screen whole
    ends, in order: a synchronized update as a whole; outside one, each
    escape sequence, control and run of text (the screen after each is one
    the terminal could have shown). A piece cut off by the end of the data
    (an update not ended yet, an escape or a character not complete) is
    left out."""
    ends, at, n = [], 0, len(data)
    while at < n:
        begin = data.find(FRAME_BEGIN, at)
        stop = n if begin < 0 else begin
        for m in ESCAPE.finditer(data, at, stop):
            if m.start() != at:
                return ends  # a byte that begins nothing complete
            if m.group(3) == b"\x1b" or (m.group(4) is not None and m.end() == n and not whole_utf8(m.group(4))):
                return ends  # an escape or a character the data cuts off
            ends.append(m.end())
            at = m.end()
        if at < stop:
            return ends
        if begin < 0:
            return ends
        end = data.find(FRAME_END, begin)
        if end < 0:
            return ends
        at = end + len(FRAME_END)
        ends.append(at)
    return ends


def whole_utf8(text):
    try:
        text.decode("utf-8")
    except UnicodeDecodeError as e:
        return e.reason != "unexpected end of data"
    return True


def frames(data, mark, screen):
    """(bytes, screen text) of each piece (piece_ends) of the record `data`
    that ends after the place `mark`, the screen as it was at the mark
    first (its bytes empty). `screen` is a blank Screen of the terminal's
    size."""
    out, at = [], 0
    for end in piece_ends(data):
        if end > mark and not out:
            out.append((b"", screen.text()))
        screen.feed(data[at:end])
        if end > mark:
            out.append((data[at:end], screen.text()))
        at = end
    return out or [(b"", screen.text())]


if __name__ == "__main__" and sys.argv[1] == "last":
    record, rows, cols, pattern = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    seen = ""
    with open(record, "rb") as f:
        for _, text in frames(f.read(), 0, Screen(rows, cols)):
            found = re.findall(pattern, text)
            seen = found[-1] if found else seen
    print(seen)
