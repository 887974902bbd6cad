#!/usr/bin/env python3
"""The peak memory of a playback, by the size of the replay file.

Plays tests/replays/shop.qwr in a pseudo-terminal (ptygame.Game) as it is,
and again padded with raw input (typed characters, which a playback reads,
checks and skips) up to the replay's bound of 4 MiB, and measures the
game's peak resident memory: VmHWM from /proc/PID/status (it starts anew at
exec), read every millisecond from the start until the playback ends, the
last value read (the high-water mark is never lowered). The check of the
file before the playback is included. A playback that held the file would
grow with it; one that streams stays the same.

    python3 bench/replay_memory.py build-rel/qiwen [runs]
"""
import os
import statistics
import sys
import time

import ptygame

MAX_BYTES = 4 << 20
MAX_EVENTS = 200000
SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "replays", "shop.qwr")


def padded(text):
    """The replay with typed characters before its last event, to just under the bound."""
    lines = text.rstrip(b"\n").split(b"\n")
    last = lines.pop()
    ms = last.split(b" ")[0]
    pad = ms + b" C =%c4%e3%b0%a1\n"
    events = sum(1 for l in lines if l[:1].isdigit()) + 1
    room = min((MAX_BYTES - len(text)) // len(pad), MAX_EVENTS - events)
    return b"\n".join(lines) + b"\n" + pad * room + last + b"\n"


def one_run(exe, replay):
    g = ptygame.Game(exe, files={"game.qwr": replay}, args=("--replay", "game.qwr", "--speed", "100"))
    peak = 0
    until = time.monotonic() + 120
    try:
        while g.proc.poll() is None and time.monotonic() < until:
            try:
                peak = g.status_kb("VmHWM") or peak
            except (FileNotFoundError, ProcessLookupError):
                break
            time.sleep(0.001)
        if g.proc.wait(timeout=10) != 0:
            raise SystemExit("the playback did not end with status 0")
        return peak
    finally:
        g.close()


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with open(SRC, "rb") as f:
        small = f.read()
    big = padded(small)
    for name, replay in (("as recorded", small), ("padded to the bound", big)):
        peaks = sorted(one_run(exe, replay) for _ in range(runs))
        print(f"{name} ({len(replay)} bytes): the playback's peak resident memory "
              f"median {statistics.median(peaks):.0f} kB, max {peaks[-1]} kB over {runs} runs")


if __name__ == "__main__":
    main()
