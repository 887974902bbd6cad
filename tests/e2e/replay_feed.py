"""Replays a record of the game's output into the terminal it runs in, one
checkpoint at a time, for tests/e2e/real_terminals.py:

    python3 replay_feed.py DIR [--print]

DIR holds `record`, `checkpoints.json` and two FIFOs made by the driver:
`ready` (this writes a checkpoint's number there once the terminal has
taken its bytes) and `go` (the driver writes a line there once it has read
the screen). The terminal has taken the bytes when it answers the device
attributes request sent after them (terminals answer in order). With
--print, the screen is printed (MC, CSI i: xterm's print-screen) before
the request, the printer opened once at the start."""
import json
import os
import sys
import termios
import tty

def main():
    d = sys.argv[1]
    printing = "--print" in sys.argv[2:]
    record = open(os.path.join(d, "record"), "rb").read()
    offsets = [c["offset"] for c in json.load(open(os.path.join(d, "checkpoints.json")))["checkpoints"]]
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
        for i, end in enumerate(offsets):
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
