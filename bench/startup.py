#!/usr/bin/env python3
"""Start-up to the drawn login screen, and peak memory, of the real qiwen.

Runs the game in a pseudo-terminal (answering its terminal queries as a
terminal without the kitty keyboard protocol does), measures the time from
the start of the process until the login screen with the fresh-game code has
been written, then ends the game with Ctrl+C and reads its peak resident
memory. Prints the median and the spread over the runs.

    python3 bench/startup.py build-rel/qiwen [runs]
"""
import os
import pty
import resource
import select
import statistics
import sys
import time

WANT = "初始存档码:00000".encode("utf-8")


def one_run(exe):
    t0 = time.perf_counter()
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["LANG"] = "C.UTF-8"
        os.environ["QIWEN_SITE"] = ""
        os.execv(exe, [exe])
    seen = b""
    shown = None
    while shown is None:
        r, _, _ = select.select([fd], [], [], 5)
        if not r:
            raise RuntimeError("the login screen never showed")
        chunk = os.read(fd, 65536)
        seen += chunk
        if b"\x1b[c" in chunk:  # the primary device attributes: a plain VT220
            os.write(fd, b"\x1b[?62;c")
        if WANT in seen:
            shown = time.perf_counter() - t0
    os.write(fd, b"\x03")
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    _, status, usage = os.wait4(pid, 0)
    os.close(fd)
    return shown, usage.ru_maxrss  # kB on Linux


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    times, rss = [], []
    for _ in range(runs):
        t, m = one_run(exe)
        times.append(t * 1000)
        rss.append(m)
    times.sort()
    print(f"runs: {runs}")
    print(f"start-up to the login screen: median {statistics.median(times):.2f} ms, "
          f"min {times[0]:.2f} ms, max {times[-1]:.2f} ms")
    print(f"peak resident memory: median {statistics.median(rss):.0f} kB, max {max(rss)} kB")


if __name__ == "__main__":
    main()
