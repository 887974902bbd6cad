"""The game's recorded output replayed into a real terminal emulator, each
checkpoint's screen, as the emulator itself shows it, compared with the
terminal model's (tests/scene_record_test.cpp writes both):

    python3 real_terminals.py EMULATOR DIR

EMULATOR is tmux (capture-pane), kitty (`kitty @ get-text` over its
remote-control socket, the command sent as its client sends it; on the X
display in $DISPLAY) or xterm (its
print-screen through printerCommand, the printer kept open for the whole
run). DIR holds `record` and `checkpoints.json`; the emulator runs
replay_feed.py, which hands over one checkpoint at a time. Every wait is
for a positive sign (a line on a FIFO, a page from the printer) with a
deadline. A checkpoint at another size than the one before is shown at its
own: the emulator is resized first (tmux resize-window, kitty
resize-os-window over the socket, xterm its own CSI 8 t from the feeder).
Exit status 0: every checkpoint showed as in the model; 1: the
first differences are printed."""
import json
import os
import select
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEADLINE = int(os.environ.get("QIWEN_REPLAY_DEADLINE", "60"))  # seconds for one checkpoint: a stuck emulator, not a slow one


class Fail(Exception):
    pass


def lines(text, rows):
    out = [l.rstrip() for l in text.split("\n")][:rows]
    return out + [""] * (rows - len(out))


class Emulator:
    def __init__(self, d, rows, cols):
        self.d, self.rows, self.cols = d, rows, cols
        self.feed = [sys.executable, os.path.join(HERE, "replay_feed.py"), d]
        self.proc = None

    def resize(self, rows, cols):
        pass  # (the feeder asks the terminal itself)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()


class Tmux(Emulator):
    def start(self):
        self.sock = "qiwen-replay-%d" % os.getpid()
        cmd = " ".join("'%s'" % a for a in self.feed)
        subprocess.run(["tmux", "-u", "-L", self.sock, "-f", "/dev/null", "new-session", "-d", "-x", str(self.cols),
                        "-y", str(self.rows), "env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + cmd], check=True)

    def resize(self, rows, cols):
        subprocess.run(["tmux", "-L", self.sock, "resize-window", "-x", str(cols), "-y", str(rows)], check=True,
                       timeout=DEADLINE)

    def screen(self, i):
        return subprocess.run(["tmux", "-L", self.sock, "capture-pane", "-p"], capture_output=True, check=True,
                              timeout=DEADLINE).stdout.decode("utf-8", "replace")

    def stop(self):
        subprocess.run(["tmux", "-L", self.sock, "kill-server"], capture_output=True)


class Kitty(Emulator):
    def start(self):
        self.sock = os.path.join(self.d, "kitty.sock")
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.proc = subprocess.Popen(
            ["kitty", "--config", "NONE", "-o", "allow_remote_control=yes", "-o", "remember_window_size=no",
             "-o", "font_size=6", "-o", "initial_window_width=%dc" % self.cols,
             "-o", "initial_window_height=%dc" % self.rows, "-o", "placement_strategy=top-left",
             "--listen-on", "unix:" + self.sock] + self.feed,
            env=env, stdout=open(os.path.join(self.d, "kitty.log"), "w"), stderr=subprocess.STDOUT)

    def command(self, cmd, payload):
        # `kitty @ CMD`, as its client sends it over the socket (the client
        # itself takes half a second to start, the answer 1 ms).
        msg = {"cmd": cmd, "version": [0, 26, 5], "no_response": False, "payload": payload}
        with socket.socket(socket.AF_UNIX) as s:
            s.settimeout(DEADLINE)
            s.connect(self.sock)
            s.sendall(b"\x1bP@kitty-cmd" + json.dumps(msg).encode() + b"\x1b\\")
            answer = b""
            while not answer.endswith(b"\x1b\\"):
                part = s.recv(65536)
                if not part:
                    raise Fail("kitty closed its socket")
                answer += part
        reply = json.loads(answer[len(b"\x1bP@kitty-cmd"):-2])
        if not reply.get("ok"):
            raise Fail("kitty @ %s: %s" % (cmd, reply.get("error")))
        return reply.get("data")

    def resize(self, rows, cols):
        self.command("resize-os-window", {"match": None, "self": False, "incremental": False, "action": "resize",
                                          "unit": "cells", "width": cols, "height": rows})

    def screen(self, i):
        # A row that the text ran on into from the row above (the cursor
        # past the last column) is one line with it for get-text: the wrap
        # markers (a CR at the end of every row, LF where no text ran on)
        # keep the rows apart.
        text = self.command("get-text", {"extent": "screen", "wrap_markers": True})
        return text.replace("\r\n", "\n").replace("\r", "\n")


class Xterm(Emulator):
    def start(self):
        self.printed = os.path.join(self.d, "printed")
        open(self.printed, "wb").close()
        self.feed += ["--print", "--resize"]
        # The printer stays open for the whole run (printerAutoClose off):
        # closing it after each print hangs xterm 379 now and then.
        self.proc = subprocess.Popen(
            ["xterm", "-geometry", "%dx%d" % (self.cols, self.rows), "-fa", "Monospace", "-fs", "6", "-u8",
             "-xrm", "XTerm*printerCommand: cat >> '%s'" % self.printed,
             "-xrm", "XTerm*printerAutoClose: false", "-xrm", "XTerm*printerFormFeed: true",
             "-xrm", "XTerm*printAttributes: 0", "-xrm", "XTerm*printerExtent: false",
             "-xrm", "XTerm*allowWindowOps: true",
             "-e"] + self.feed,
            env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"),
            stdout=open(os.path.join(self.d, "xterm.log"), "w"), stderr=subprocess.STDOUT)

    def screen(self, i):
        until = time.monotonic() + DEADLINE
        while True:
            # The first page is the one that opened the printer.
            pages = open(self.printed, "rb").read().split(b"\f")
            if len(pages) > i + 2:
                # xterm prints the right half of a wide character as U+FFFF.
                return pages[i + 1].decode("utf-8", "replace").replace("\uffff", "")
            if time.monotonic() > until:
                raise Fail("xterm printed no page for checkpoint %d" % i)
            time.sleep(0.005)


def main():
    kind, d = sys.argv[1], sys.argv[2]
    plan = json.load(open(os.path.join(d, "checkpoints.json")))
    rows, cols, points = plan["rows"], plan["cols"], plan["checkpoints"]
    for f in ("ready", "go"):
        if os.path.exists(os.path.join(d, f)):
            os.unlink(os.path.join(d, f))
        os.mkfifo(os.path.join(d, f))
    ready = os.open(os.path.join(d, "ready"), os.O_RDONLY | os.O_NONBLOCK)
    emu = {"tmux": Tmux, "kitty": Kitty, "xterm": Xterm}[kind](d, rows, cols)
    emu.start()
    go = None
    bad = []
    pending = b""
    try:
        for i, point in enumerate(points):
            until = time.monotonic() + DEADLINE
            while b"\n" not in pending:
                left = until - time.monotonic()
                if left <= 0 or (emu.proc and emu.proc.poll() is not None):
                    why = "ended with status %s" % emu.proc.returncode if emu.proc and left > 0 else "no answer"
                    log = os.path.join(d, "feed.log")
                    raise Fail("%s never took checkpoint %d (%s): %s%s" % (
                        kind, i, point["scene"], why, (": " + open(log).read()) if os.path.exists(log) else ""))
                if select.select([ready], [], [], min(left, 1))[0]:
                    pending += os.read(ready, 64)
            line, pending = pending.split(b"\n", 1)
            if int(line) != i:
                raise Fail("checkpoint %s arrived, %d expected" % (line, i))
            if go is None:
                go = open(os.path.join(d, "go"), "w")
            want = [r.rstrip() for r in point["rows"]]
            got = lines(emu.screen(i), len(want))
            if got != want:
                bad.append((i, point["scene"], got, want))
                if len(bad) >= 3:
                    break
            if i + 1 < len(points):
                after = points[i + 1]
                if (len(after["rows"]), after["cols"]) != (len(want), point["cols"]):
                    emu.resize(len(after["rows"]), after["cols"])
            go.write("\n")
            go.flush()
    except Fail as e:
        print("FAIL:", e)
        return 1
    finally:
        if go:
            go.close()
        emu.stop()
    for i, scene, got, want in bad:
        print("FAIL: checkpoint %d of %d (%s): %s shows" % (i, len(points), scene, kind))
        for r, (g, w) in enumerate(zip(got, want)):
            if g != w:
                print("  row %2d: %r\n   model: %r" % (r, g, w))
    if bad:
        return 1
    print("ok: %s showed all %d checkpoints as the model" % (kind, len(points)))
    return 0


sys.exit(main())
