#!/usr/bin/env python3
"""Start-up to the drawn login screen, and the game's peak memory.

Runs the real qiwen in a pseudo-terminal (ptygame.Game: 40 x 100, the
terminal queries answered as a terminal without the kitty keyboard protocol
answers them) and measures the time from the exec of the game (dynamic
loading included, the harness's own fork not) until the login screen with
the fresh-game code has arrived. The memory
figure is the game's own peak resident memory, VmHWM from /proc/PID/status,
read while the game waits at the login (its address space starts anew at
exec: the Python that forked it does not count). Then Ctrl+C ends the game.
Every wait has a time limit. Prints the median and the spread over the runs.

    python3 bench/startup.py build-rel/qiwen [runs]
"""
import statistics
import sys

import ptygame


def one_run(exe):
    g = ptygame.Game(exe)
    try:
        shown = g.wait_text("初始存档码:00000", 10) - g.execed
        peak = g.status_kb("VmHWM")
    finally:
        g.close()
    return shown, peak


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    times, peaks = [], []
    for _ in range(runs):
        t, m = one_run(exe)
        times.append(t * 1000)
        peaks.append(m)
    times.sort()
    print(f"runs: {runs}")
    print(f"start-up to the login screen: median {statistics.median(times):.2f} ms, "
          f"min {times[0]:.2f} ms, max {times[-1]:.2f} ms")
    print(f"the game's peak resident memory (VmHWM): median {statistics.median(peaks):.0f} kB, "
          f"max {max(peaks)} kB")


if __name__ == "__main__":
    main()
