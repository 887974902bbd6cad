"""The real qiwen in a pseudo-terminal, seen as a terminal sees it.

Shared by the benchmark scripts in this folder (startup.py, play_bench.py,
flood_bench.py). Nothing here is part of the game or of its tests.

- `Screen` is a small terminal model: it keeps the cells a terminal would
  show (characters, and the colours as console attributes) from the
  cursor moves, erases, scrolls, wide characters and line wraps the game
  sends, whatever way the game chooses to draw (whole screens or only what
  changed). It answers the queries a terminal answers (device attributes,
  the kitty keyboard flags, the cursor position).
- `Game` runs the executable in a pty of a given size, `TERM=xterm-256color`,
  in a working directory of its own (behind a command such as valgrind when
  given one as `prefix`). A reader process of its own takes the
  game's output as fast as it comes, stamped with its arrival time, so the
  harness never holds the game up however slowly it looks at the screen. Every wait has a
  time limit: a game that stops answering raises `Timeout`, it never hangs
  the harness.
- Keys go in the legacy way (the bytes a plain terminal sends) or, when the
  game is started with `kitty=True`, as kitty keyboard protocol events
  (press, then release) whenever the game has the protocol's flags pushed.
- A frame is the game's output up to the end of a synchronized update
  (`CSI ? 2026 l`), or, for a small frame the game sends without those
  markers, one piece of output as the reader took it (the game writes a
  frame in one write()).
- The game's own figures: CPU time from /proc/PID/schedstat (nanoseconds
  on the processor), peak memory as VmHWM from /proc/PID/status (the game's
  own address space: it starts anew at exec, so the forking Python does not
  count).
"""
import codecs
import fcntl
import functools
import os
import queue
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unicodedata

SYNC_BEGIN = b"\x1b[?2026h"  # a frame that could be seen torn comes inside these
SYNC_END = b"\x1b[?2026l"


class Timeout(Exception):
    """The game did not show what was waited for within the time limit."""


def now():
    return time.monotonic()  # CLOCK_MONOTONIC: the same in the reader process


# The reader process: takes the game's output from the pty as fast as it
# comes, whatever the harness is busy with, and hands it on stamped with its
# arrival time (struct "=dI": time, length; then the bytes; length 0: the
# game has closed the terminal). What the harness has not taken yet waits in
# the reader's memory, never in the pty, so the game never waits for it.
READER = r"""
import os, select, struct, sys, time
fd, parent = int(sys.argv[1]), os.getppid()
os.write(1, b"R")  # ready
os.set_blocking(1, False)
pending, eof = bytearray(), False
while (not eof or pending) and os.getppid() == parent:
    r, w, _ = select.select([] if eof else [fd], [1] if pending else [], [], 1.0)
    if r:
        try:
            data = os.read(fd, 1 << 16)
        except BlockingIOError:
            data = None
        except OSError:
            data = b""
        if data is not None:
            pending += struct.pack("=dI", time.monotonic(), len(data)) + data
            eof = not data
    if w:
        try:
            del pending[:os.write(1, pending)]
        except BlockingIOError:
            pass
        except OSError:
            break
"""


# --- the terminal model --------------------------------------------------------

@functools.lru_cache(maxsize=None)
def char_width(ch):
    if unicodedata.combining(ch):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


class Screen:
    """The cells of a rows x cols terminal, fed the text the game writes."""

    def __init__(self, rows, cols, answer):
        self.rows, self.cols = rows, cols
        self.answer = answer  # called with the bytes a terminal would reply
        self.kitty_flags = []  # the kitty keyboard flags stack (None: no protocol)
        self.unknown = set()   # sequences the model does not follow
        self._dec = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self._state = "ground"
        self._seq = ""
        self._last = " "
        self.reset()

    def reset(self):
        self.cells = [[" "] * self.cols for _ in range(self.rows)]
        self.attrs = [[7] * self.cols for _ in range(self.rows)]
        self.attr = 7  # the console attribute the SGRs in force stand for
        self.row = self.col = 0
        self.wrapnext = False
        self.top, self.bottom = 0, self.rows - 1
        self.saved = (0, 0)

    # What the screen shows, one string per row (a wide character once).
    def lines(self):
        return ["".join(c for c in row if c) for row in self.cells]

    def text(self):
        return "\n".join(self.lines())

    def find(self, s):
        return any(s in line for line in self.lines())

    def where(self, s, top=0):
        """(row, column) of the first cell showing s from row `top` on, or None."""
        for r in range(top, self.rows):
            for c, ch in enumerate(self.cells[r]):
                if ch == s:
                    return r, c
        return None

    # --- feeding ---------------------------------------------------------------
    def feed(self, data):
        text = self._dec.decode(data)
        i, n = 0, len(text)
        while i < n:
            if self._state == "ground":
                # A run of printable characters in one go.
                j = i
                while j < n and text[j] >= " " and text[j] != "\x7f":
                    j += 1
                for ch in text[i:j]:
                    self._put(ch)
                if j < n:
                    self._control(text[j])
                i = j + 1
            else:
                self._escape(text[i])
                i += 1

    def _control(self, ch):
        if ch == "\x1b":
            self._state, self._seq = "esc", ""
        elif ch == "\r":
            self.col, self.wrapnext = 0, False
        elif ch in "\n\x0b\x0c":
            self._index()
        elif ch == "\b":
            self.col, self.wrapnext = max(0, self.col - 1), False
        elif ch == "\t":
            self.col, self.wrapnext = min(self.cols - 1, (self.col // 8 + 1) * 8), False

    def _escape(self, ch):
        st = self._state
        if st == "esc":
            if ch == "[":
                self._state, self._seq = "csi", ""
                return
            if ch in "]PX^_":
                self._state = "string"
                return
            if ch in "()*+#%":
                self._state = "skip1"
                return
            self._state = "ground"
            if ch == "7":
                self.saved = (self.row, self.col)
            elif ch == "8":
                self.row, self.col = self.saved
                self.wrapnext = False
            elif ch == "M":
                if self.row == self.top:
                    self._scroll_down(self.top, 1)
                else:
                    self.row = max(0, self.row - 1)
            elif ch == "D":
                self._index()
            elif ch == "E":
                self.col = 0
                self._index()
            elif ch == "c":
                self.reset()
            elif ch not in "=>\\":
                self.unknown.add("ESC " + ch)
        elif st == "skip1":
            self._state = "ground"
        elif st == "string":  # OSC, DCS ...: up to BEL or ESC \
            if ch == "\x07":
                self._state = "ground"
            elif ch == "\x1b":
                self._state = "esc"
        elif st == "csi":
            if "\x40" <= ch <= "\x7e":
                self._state = "ground"
                self._csi(self._seq, ch)
            elif ch == "\x1b":
                self._state, self._seq = "esc", ""
            elif ch < " ":
                self._control(ch)
            else:
                self._seq += ch

    def _csi(self, seq, final):
        marker = seq[0] if seq and seq[0] in "?<>=" else ""
        body = seq[len(marker):]
        inter = "".join(c for c in body if " " <= c <= "/")
        body = "".join(c for c in body if not (" " <= c <= "/"))
        nums = [int(p) if p.isdigit() else None for p in re.split("[;:]", body)] if body else []

        def arg(k, default=1):
            # A missing parameter, or 0 where the default is 1, is the default.
            v = nums[k] if k < len(nums) else None
            if v is None or (v == 0 and default == 1):
                return default
            return v

        if marker == "?":
            if final in "hl":
                if "1049" in body.split(";") and final == "h":
                    self.reset()
                return
            if final == "u":  # the kitty flags query
                if self.kitty_flags is not None:
                    flags = self.kitty_flags[-1] if self.kitty_flags else 0
                    self.answer(b"\x1b[?%du" % flags)
                return
            if final == "n":
                return
            if final == "p" and inter == "$" and nums and nums[0] is not None:
                # DECRQM: a plain terminal knows no private mode the game
                # asks about (win32-input-mode): "not recognised".
                self.answer(b"\x1b[?%d;0$y" % nums[0])
                return
            self.unknown.add("CSI " + seq + final)
            return
        if marker == ">":
            if final == "u" and self.kitty_flags is not None:
                self.kitty_flags.append(arg(0, 0))
            elif final == "c":
                self.answer(b"\x1b[>1;10;0c")
            return
        if marker == "<":
            if final == "u" and self.kitty_flags:
                for _ in range(min(arg(0), len(self.kitty_flags))):
                    self.kitty_flags.pop()
            return
        if marker == "=":
            if final == "u" and self.kitty_flags is not None:
                flags = arg(0, 0)
                if self.kitty_flags:
                    self.kitty_flags[-1] = flags
                else:
                    self.kitty_flags.append(flags)
            return
        if inter:
            return  # DECSCUSR and the like
        self.wrapnext = final in "m" and self.wrapnext
        r, c = self.row, self.col
        if final in "Hf":
            self.row = min(self.rows, max(1, arg(0))) - 1
            self.col = min(self.cols, max(1, arg(1))) - 1
        elif final == "A":
            self.row = max(0, r - arg(0))
        elif final in "Be":
            self.row = min(self.rows - 1, r + arg(0))
        elif final in "Ca":
            self.col = min(self.cols - 1, c + arg(0))
        elif final == "D":
            self.col = max(0, c - arg(0))
        elif final == "E":
            self.row, self.col = min(self.rows - 1, r + arg(0)), 0
        elif final == "F":
            self.row, self.col = max(0, r - arg(0)), 0
        elif final in "G`":
            self.col = min(self.cols, max(1, arg(0))) - 1
        elif final == "d":
            self.row = min(self.rows, max(1, arg(0))) - 1
        elif final == "J":
            how = arg(0, 0)
            if how == 0:
                self._blank(r, c, self.cols)
                for k in range(r + 1, self.rows):
                    self._blank(k, 0, self.cols)
            elif how == 1:
                for k in range(r):
                    self._blank(k, 0, self.cols)
                self._blank(r, 0, c + 1)
            else:
                for k in range(self.rows):
                    self._blank(k, 0, self.cols)
        elif final == "K":
            how = arg(0, 0)
            if how == 0:
                self._blank(r, c, self.cols)
            elif how == 1:
                self._blank(r, 0, c + 1)
            else:
                self._blank(r, 0, self.cols)
        elif final == "X":
            self._blank(r, c, min(self.cols, c + arg(0)))
        elif final == "@":
            row, at = self.cells[r], self.attrs[r]
            n = min(arg(0), self.cols - c)
            self.cells[r] = row[:c] + [" "] * n + row[c:self.cols - n]
            self.attrs[r] = at[:c] + [self._blank_attr()] * n + at[c:self.cols - n]
        elif final == "P":
            row, at = self.cells[r], self.attrs[r]
            n = min(arg(0), self.cols - c)
            self.cells[r] = row[:c] + row[c + n:] + [" "] * n
            self.attrs[r] = at[:c] + at[c + n:] + [self._blank_attr()] * n
        elif final == "L":
            if self.top <= r <= self.bottom:
                self._scroll_down(r, arg(0))
        elif final == "M":
            if self.top <= r <= self.bottom:
                self._scroll_up(r, arg(0))
        elif final == "S":
            self._scroll_up(self.top, arg(0))
        elif final == "T":
            self._scroll_down(self.top, arg(0))
        elif final == "r":
            top = arg(0) - 1
            bottom = (nums[1] if len(nums) > 1 and nums[1] else self.rows) - 1
            if 0 <= top < bottom < self.rows:
                self.top, self.bottom = top, bottom
                self.row = self.col = 0
        elif final == "b":
            for _ in range(arg(0)):
                self._put(self._last)
        elif final == "s":
            self.saved = (r, c)
        elif final == "u":
            self.row, self.col = self.saved
        elif final == "n":
            if arg(0, 0) == 6:
                self.answer(b"\x1b[%d;%dR" % (self.row + 1, self.col + 1))
        elif final == "c":
            if arg(0, 0) == 0:
                self.answer(b"\x1b[?62;c")  # a VT220
        elif final == "m":
            self._sgr(nums)
        elif final in "tq":
            pass
        else:
            self.unknown.add("CSI " + seq + final)

    # --- colours ------------------------------------------------------------------
    # ANSI colour digit -> the console's colour bits (blue 1, green 2, red 4).
    CONSOLE = (0, 4, 2, 6, 1, 5, 3, 7)

    def _sgr(self, nums):
        fg, bg = self.attr & 0x0F, self.attr >> 4
        for n in nums or [0]:
            n = n or 0
            if n == 0:
                fg, bg = 7, 0
            elif 30 <= n <= 37:
                fg = self.CONSOLE[n - 30]
            elif 90 <= n <= 97:
                fg = self.CONSOLE[n - 90] | 8
            elif n == 39:
                fg = 7
            elif 40 <= n <= 47:
                bg = self.CONSOLE[n - 40]
            elif 100 <= n <= 107:
                bg = self.CONSOLE[n - 100] | 8
            elif n == 49:
                bg = 0
        self.attr = bg << 4 | fg

    def _blank_attr(self):
        """An erased cell: the background in force, no foreground."""
        return (self.attr & 0xF0) | 7

    def cell_attrs(self):
        """The rows as (text, attributes): each cell's character (a wide
        one in its first cell, "" in its second) and its console attribute;
        a blank keeps only its background."""
        out = []
        for row, at in zip(self.cells, self.attrs):
            out.append([(ch, (a & 0xF0) | 7 if ch == " " else a) for ch, a in zip(row, at)])
        return out

    # --- cells -------------------------------------------------------------------
    def _blank(self, r, c0, c1):
        row, at = self.cells[r], self.attrs[r]
        b = self._blank_attr()
        if c0 > 0 and row[c0] == "":
            row[c0 - 1] = " "  # half of a wide character goes with the other
            at[c0 - 1] = b
        if c1 < self.cols and row[c1] == "":
            row[c1] = " "
            at[c1] = b
        for k in range(c0, c1):
            row[k] = " "
            at[k] = b

    def _put(self, ch):
        w = char_width(ch)
        if w == 0:
            return
        if self.wrapnext or (w == 2 and self.col == self.cols - 1):
            self.col = 0
            self._index()
        self.wrapnext = False
        row, c = self.cells[self.row], self.col
        self._blank(self.row, c, c + w)
        row[c] = ch
        self.attrs[self.row][c] = self.attr
        if w == 2:
            row[c + 1] = ""
            self.attrs[self.row][c + 1] = self.attr
        self._last = ch
        if c + w >= self.cols:
            self.col = self.cols - 1
            self.wrapnext = True
        else:
            self.col = c + w

    def _index(self):
        self.wrapnext = False
        if self.row == self.bottom:
            self._scroll_up(self.top, 1)
        elif self.row < self.rows - 1:
            self.row += 1

    def _scroll_up(self, r, n):
        for _ in range(min(n, self.bottom - r + 1)):
            del self.cells[r]
            self.cells.insert(self.bottom, [" "] * self.cols)
            del self.attrs[r]
            self.attrs.insert(self.bottom, [self._blank_attr()] * self.cols)

    def _scroll_down(self, r, n):
        for _ in range(min(n, self.bottom - r + 1)):
            del self.cells[self.bottom]
            self.cells.insert(r, [" "] * self.cols)
            del self.attrs[self.bottom]
            self.attrs.insert(r, [self._blank_attr()] * self.cols)


# --- the game ----------------------------------------------------------------------

# Kitty key codes of the keys the benchmarks press.
KITTY_CODES = {"ctrl+c": (99, 5), "ctrl+z": (122, 5), "enter": (13, 1)}


class Game:
    """One run of the executable in a pty of rows x cols."""

    def __init__(self, exe, rows=40, cols=100, kitty=False, cwd=None, files=None, args=(), prefix=()):
        self.exe = os.path.abspath(exe)
        self.rows, self.cols = rows, cols
        self.kitty = kitty
        self.dir = tempfile.mkdtemp(prefix="qiwen-bench-") if cwd is None else cwd
        self._own_dir = cwd is None
        for name, data in (files or {}).items():
            path = os.path.join(self.dir, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        self.screen = Screen(rows, cols, self._reply)
        if not kitty:
            self.screen.kitty_flags = None  # answers no kitty query
        self.received = 0         # bytes the game wrote, all of them
        self.arrival = None       # when the latest of them arrived
        self.frames = []          # (arrival time, byte count at the frame's end)
        self._since = b""         # since the last frame's end
        self._last_press = 0.0
        self._chunks = queue.Queue()
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", QIWEN_SITE="")
        env.pop("COLORTERM", None)
        # The reader first: the game's first queries must find it reading.
        self._helper = subprocess.Popen([sys.executable, "-c", READER, str(master)], pass_fds=[master],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        if not select.select([self._helper.stdout], [], [], 10)[0] or self._helper.stdout.read(1) != b"R":
            self._helper.kill()
            raise Timeout("the reader process did not start")
        self.proc = subprocess.Popen(
            [*prefix, self.exe, *args], stdin=slave, stdout=slave, stderr=slave, cwd=self.dir, env=env,
            start_new_session=True, close_fds=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        # Popen returns once the exec has happened (its error pipe closes
        # then): from here on the time is the game's own, dynamic loading
        # included, the harness's fork not.
        self.execed = now()
        os.close(slave)
        # Non-blocking: a write the game does not read (a paste into a full
        # input queue) must not block the harness beyond its time limit.
        os.set_blocking(master, False)
        self.fd = master
        self.pid = self.proc.pid
        self._reader = threading.Thread(target=self._read_all, daemon=True)
        self._reader.start()

    # The reader thread: every byte as it comes, with its arrival time.
    def _read_all(self):
        pipe = self._helper.stdout
        while True:
            head = pipe.read(12)
            if len(head) < 12:
                self._chunks.put((now(), b""))
                return
            t, n = struct.unpack("=dI", head)
            data = pipe.read(n) if n else b""
            self._chunks.put((t, data))
            if not data:
                return

    def _take(self, timeout):
        """Feeds the model what arrived within timeout; False if nothing."""
        try:
            t, data = self._chunks.get(timeout=max(0.0, timeout))
        except queue.Empty:
            return False
        if not data:
            self._chunks.put((t, data))  # and so for every later look
            raise Timeout("the game ended\n---- screen:\n%s" % self.screen.text())
        # A frame ends with the end of its synchronized update, or, for one
        # sent without the markers, with the piece of output that brought it
        # (the game writes a frame in one write, which the reader takes in
        # one read).
        start = self.received - len(self._since)
        self._since += data
        at = self._since.find(SYNC_END)
        while at >= 0:
            end = at + len(SYNC_END)
            self.frames.append((t, start + end))
            self._since, start = self._since[end:], start + end
            at = self._since.find(SYNC_END)
        self.received += len(data)
        if self._since and SYNC_BEGIN not in self._since:
            self.frames.append((t, self.received))
            self._since = b""
        self.arrival = t
        self.screen.feed(data)
        return True

    def pump(self, seconds):
        """Takes in whatever comes within the given time."""
        until = now() + seconds
        while self._take(until - now()):
            pass

    def wait(self, cond, timeout=10.0, what=None):
        """Until cond() holds (looked at after every piece of output); returns
        the arrival time of the output that made it hold."""
        until = now() + timeout
        while not cond():
            left = until - now()
            if left <= 0:
                raise Timeout("never showed: %s\n---- screen:\n%s" % (what or cond, self.screen.text()))
            self._take(min(0.5, left))
        return self.arrival

    def wait_text(self, text, timeout=10.0):
        return self.wait(lambda: self.screen.find(text), timeout, text)

    def wait_frames(self, count, timeout=10.0):
        """Until `count` frames in all have ended; returns the last one's arrival."""
        self.wait(lambda: len(self.frames) >= count, timeout, "frame %d" % count)
        return self.frames[count - 1][0]

    # --- input -----------------------------------------------------------------------
    def _reply(self, data):
        """A terminal's answer to a query: small, written while the model reads."""
        until = now() + 5
        while data and now() < until:
            try:
                data = data[os.write(self.fd, data):]
            except BlockingIOError:
                select.select([], [self.fd], [], 0.01)

    def send(self, data, timeout=30.0):
        """Writes all of data as fast as the game takes it in (raises Timeout
        when it takes in nothing more within the time limit)."""
        view = memoryview(data)
        until = now() + timeout
        while view:
            try:
                n = os.write(self.fd, view)
                view = view[n:]
            except BlockingIOError:
                select.select([], [self.fd], [], 0.01)
            if view:
                if now() > until:
                    raise Timeout("the game takes no input")
                self._take(0.001)  # it may be waiting for us to read

    def kitty_on(self):
        return bool(self.screen.kitty_flags)

    def _kitty(self, key, event):
        """A kitty key event as the terminal sends it under the flags in force:
        with the key's text on a press when flag 16 asks for it."""
        code, mods = KITTY_CODES[key] if key in KITTY_CODES else (ord(key.lower()), 1)
        text = ""
        if event == 1 and self.screen.kitty_flags[-1] & 16 and key not in KITTY_CODES:
            text = ";%d" % ord(key)
        return b"\x1b[%d;%d:%d%su" % (code, mods, event, text.encode())

    def key_bytes(self, key, release=False):
        """What the terminal sends for a key going down (or up: kitty only)."""
        if self.kitty_on():
            return self._kitty(key, 3 if release else 1)
        return b"" if release else self._legacy(key)

    # Presses of different keys within the game's chord window (20 ms, on a
    # clock of whole milliseconds) are one chord: a player's keys come
    # farther apart.
    KEY_GAP = 0.030

    def pace(self):
        """Until the next key may go (taking in output meanwhile)."""
        self.pump(max(0.0, self._last_press + self.KEY_GAP - now()))

    def press(self, key):
        """A key goes down (and, for a legacy terminal, that is all it says);
        no sooner than KEY_GAP after the key before."""
        self.pace()
        self.send(self.key_bytes(key))
        self._last_press = now()

    def release(self, key):
        data = self.key_bytes(key, release=True)
        if data:
            self.send(data)

    def tap(self, key):
        self.press(key)
        self.release(key)

    @staticmethod
    def _legacy(key):
        if key.startswith("ctrl+"):
            return bytes([ord(key[5:].lower()) - ord("a") + 1])
        if key == "enter":
            return b"\r"
        return key.encode()

    def type_line(self, text):
        """A line typed at a prompt, then Enter: plain text, or key events
        while the kitty flags in force report every key as one (flag 8)."""
        if self.kitty_on() and self.screen.kitty_flags[-1] & 8:
            self.send(b"".join(self.key_bytes(k) + self.key_bytes(k, True) for k in list(text) + ["enter"]))
        else:
            self.send(text.encode() + b"\r")

    def login(self, code="00000"):
        """Through the login to the main menu."""
        self.wait_text("初始存档码:00000")
        self.type_line(code)
        self.wait_text("是否允许游戏访问您的网络")
        self.type_line("0")
        self.wait_text("请选择想要游玩的章节:")

    # --- the game's own figures ----------------------------------------------------
    def cpu_ns(self):
        with open("/proc/%d/schedstat" % self.pid) as f:
            return int(f.read().split()[0])

    def status_kb(self, field="VmHWM"):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return None

    # --- the end -----------------------------------------------------------------
    def interrupt(self, limit=5.0):
        """Ctrl+C now: the seconds until the game has ended, None past the limit."""
        sent = now()
        self.send(self.key_bytes("ctrl+c"), limit)
        while self.proc.poll() is None:
            if now() - sent > limit:
                return None
            time.sleep(0.001)
        return now() - sent

    def close(self, timeout=5.0):
        """Ctrl+C, then the exit status; a game that does not end is killed."""
        if self.proc.poll() is None:
            try:
                self.tap("ctrl+c")
            except (OSError, Timeout):
                pass
        until = now() + timeout
        while self.proc.poll() is None and now() < until:
            try:
                self._take(0.05)
            except Timeout:
                pass
        if self.proc.poll() is None:
            os.killpg(self.pid, signal.SIGKILL)
        status = self.proc.wait(timeout=timeout)
        try:
            self._helper.wait(timeout=timeout)  # it ends when the game has closed the terminal
        except subprocess.TimeoutExpired:
            self._helper.kill()
            self._helper.wait()
        self._reader.join(timeout=1)
        self._helper.stdout.close()
        os.close(self.fd)
        if self._own_dir:
            shutil.rmtree(self.dir, ignore_errors=True)
        return status

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
