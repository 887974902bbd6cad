"""Replays a record of the game's output into the terminal it runs in, one
checkpoint at a time, for tests/e2e/real_terminals.py:

    python3 replay_feed.py DIR [--print]

DIR holds `record`, `checkpoints.json` and two FIFOs made by the driver:
`ready` (this writes a checkpoint's number there once the terminal has
taken its bytes) and `go` (the driver writes a line there once it has read
the screen). The terminal has taken the bytes when it answers the device
attributes request sent after them (terminals answer in order). With
--print, the screen is printed (MC, CSI i: xterm's print-screen) before
the request."""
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
    go = open(os.path.join(d, "go"))
    try:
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

main()
