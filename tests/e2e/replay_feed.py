"""Replays a record of the game's output into the terminal it runs in, one
checkpoint at a time, for tests/e2e/real_terminals.py:

    python3 replay_feed.py DIR [--print] [--resize]

DIR holds `record`, `checkpoints.json` and two FIFOs made by the driver:
`ready` (this writes a checkpoint's number there once the terminal has
taken its bytes) and `go` (the driver writes a line there once it has read
the screen). The terminal has taken the bytes when it answers the device
attributes request sent after them (terminals answer in order). With
--print, the screen is printed (MC, CSI i: xterm's print-screen) before
the request, the printer opened once at the start. A checkpoint at another
size than the one before is written once the terminal has that size (its
SIGWINCH, then the size read back): the driver resizes the terminal before
its `go`, or with --resize this asks the terminal itself (CSI 8 t, xterm's
window operation)."""
import fcntl
import json
import os
import signal
import struct
import sys
import termios
import time
import tty

DEADLINE = int(os.environ.get("QIWEN_REPLAY_DEADLINE", "60"))


def size_of(fd):
    rows, cols = struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))[:2]
    return rows, cols


def wait_size(fd, want):
    until = time.monotonic() + DEADLINE
    while size_of(fd) != want:
        left = until - time.monotonic()
        if left <= 0:
            raise TimeoutError("the terminal is %dx%d, not %dx%d" % (size_of(fd) + want))
        signal.sigtimedwait([signal.SIGWINCH], left)

def main():
    d = sys.argv[1]
    printing = "--print" in sys.argv[2:]
    resizing = "--resize" in sys.argv[2:]
    record = open(os.path.join(d, "record"), "rb").read()
    plan = json.load(open(os.path.join(d, "checkpoints.json")))
    points = [(c["offset"], (len(c["rows"]), c["cols"])) for c in plan["checkpoints"]]
    size = (plan["rows"], plan["cols"])
    signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGWINCH])  # taken by sigtimedwait
    fd_in, fd_out = sys.stdin.fileno(), sys.stdout.fileno()
    saved = termios.tcgetattr(fd_in)
    tty.setraw(fd_in)
    ready = open(os.path.join(d, "ready"), "w")
    # Read and write: the open does not wait for the driver, and a read
    # waits for its line instead of ending while no writer has it open.
    go = os.fdopen(os.open(os.path.join(d, "go"), os.O_RDWR), "r")
    try:
        if printing:
            # The printer opened once for the whole run, by a form feed sent
            # to it in printer controller mode (an empty first page): xterm
            # keeps a printer that was open before a print-screen open
            # after it, but closes one the print-screen opened itself, and
            # closing it hangs xterm 379 at random, waiting for the
            # printer's process.
            os.write(fd_out, b"\x1b[5i\f\x1b[4i")
        at = 0
        for i, (end, want) in enumerate(points):
            if want != size:
                if resizing:
                    os.write(fd_out, b"\x1b[8;%d;%dt" % want)
                wait_size(fd_out, want)
                size = want
            os.write(fd_out, record[at:end] + (b"\x1b[i" if printing else b"") + b"\x1b[c")
            at = end
            answer = b""
            while not (answer.startswith(b"\x1b[?") and answer.endswith(b"c")):
                answer += os.read(fd_in, 64)
                if len(answer) > 256:
                    answer = answer[-64:]
                start = answer.rfind(b"\x1b[?")
                answer = answer[start:] if start >= 0 else answer
            ready.write("%d\n" % i)
            ready.flush()
            if not go.readline():
                break
    finally:
        termios.tcsetattr(fd_in, termios.TCSADRAIN, saved)

try:
    main()
except BaseException as e:  # for the driver's message
    with open(os.path.join(sys.argv[1], "feed.log"), "a") as log:
        log.write("%s: %s\n" % (type(e).__name__, e))
    raise
