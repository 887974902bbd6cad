#!/usr/bin/env python3
"""Floods, through the real qiwen in a pseudo-terminal (ptygame.Game, 40 x 100,
TERM=xterm-256color, legacy input): each at three sizes, so that the growth
shows (linear work doubles with the size; quadratic work quadruples).

- notice: the notice board (Ctrl+Z at the main menu) showing a page of
  N KiB of "L" markers (a banner line each) from strings/notice1.nvx beside
  the game. Time from the Ctrl+Z written to the pty until the board's footer
  has arrived; the game's processor time meanwhile; the bytes it wrote.
- paste: N bytes pasted at the main menu in one go, as fast as the game
  takes them in: letters and digits that the menu ignores (seeded random
  picks), so each is a key press for the key path and none opens a screen.
  Time from the first byte written until the game acts on a key again (a
  Ctrl+Z written every 50 ms from the end of the paste on, until the notice
  board shows); the game's peak resident memory (VmHWM) before and after.

- Ctrl+C in each flood: written 20 ms after the Ctrl+Z that opens the
  biggest board (while it is being drawn), or after the first half of the
  biggest paste; the time until the game has ended.

A run that does not finish within the time limit is reported as such (the
game is then killed): the harness never waits without a limit.

    python3 bench/flood_bench.py build-rel/qiwen [notice|paste|interrupt|all] [limit_s] [runs]
"""
import random
import statistics
import sys

import ptygame

NOTICE_KIB = (64, 128, 256)
PASTE_BYTES = (256 * 1024, 512 * 1024, 1024 * 1024)
IGNORED = b"abcdfhijklmnopqrtuvwxy345678"  # no key of the main menu among them
FOOTER = "按任意键返回首页"


def notice_file(kib):
    return {"strings/notice1.nvx": b"L" * (kib * 1024)}


def paste_data(size):
    rng = random.Random(size)
    return bytes(rng.choice(IGNORED) for _ in range(size))


def notice(exe, kib, limit):
    with ptygame.Game(exe, files=notice_file(kib)) as g:
        g.login()
        g.pump(0.2)
        cpu0, bytes0 = g.cpu_ns(), g.received
        sent = ptygame.now()
        g.press("ctrl+z")
        try:
            shown = g.wait_text(FOOTER, limit) - sent
        except ptygame.Timeout:
            return None, (g.cpu_ns() - cpu0) / 1e9, g.received - bytes0
        return shown, (g.cpu_ns() - cpu0) / 1e9, g.received - bytes0


def paste(exe, size, limit):
    data = paste_data(size)
    with ptygame.Game(exe) as g:
        g.login()
        g.pump(0.2)
        before = g.status_kb("VmHWM")
        start = ptygame.now()
        try:
            g.send(data, limit)
            until = start + limit
            while not g.screen.find("<- A 上一页"):
                if ptygame.now() > until:
                    raise ptygame.Timeout("the menu never answered")
                g.press("ctrl+z")
                g.pump(0.05)
        except ptygame.Timeout:
            return None, before, g.status_kb("VmHWM")
        taken = g.arrival - start
        return taken, before, g.status_kb("VmHWM")


def interrupt_notice(exe, kib, limit):
    with ptygame.Game(exe, files=notice_file(kib)) as g:
        g.login()
        g.press("ctrl+z")
        g.pump(0.02)  # the board is being drawn (it takes longer than this)
        return g.interrupt(limit)


def interrupt_paste(exe, size, limit):
    with ptygame.Game(exe) as g:
        g.login()
        data = paste_data(size)
        try:
            g.send(data[:size // 2], limit)
        except ptygame.Timeout:
            return None
        return g.interrupt(limit)


def show_interrupt(what, t, limit):
    ended = "did not end within %.0f s" % limit if t is None else "ended %.1f ms after it" % (t * 1000)
    print("Ctrl+C %s: %s" % (what, ended))


def spread(xs, scale, unit):
    xs = sorted(xs)
    return "median %.*f %s (%.*f-%.*f)" % (
        1 if scale > 1 else 2, statistics.median(xs) * scale, unit,
        1 if scale > 1 else 2, xs[0] * scale, 1 if scale > 1 else 2, xs[-1] * scale)


def main():
    exe = sys.argv[1]
    which = sys.argv[2] if len(sys.argv) > 2 else "all"
    limit = float(sys.argv[3]) if len(sys.argv) > 3 else 120.0
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    print("%d runs a size; time limit %.0f s a run" % (runs, limit))
    if which in ("notice", "all"):
        over = False
        for kib in NOTICE_KIB:
            if over:
                print("notice board, %3d KiB of L markers: not run (a smaller page passed the limit)" % kib)
                continue
            got = [notice(exe, kib, limit) for _ in range(runs)]
            if any(t is None for t, _, _ in got):
                over = True
                print("notice board, %3d KiB of L markers: did not show within %.0f s" % (kib, limit))
                continue
            print("notice board, %3d KiB of L markers: shown in %s; game cpu %s; %d bytes written"
                  % (kib, spread([t for t, _, _ in got], 1000, "ms"), spread([c for _, c, _ in got], 1000, "ms"),
                     statistics.median(b for _, _, b in got)))
    if which in ("paste", "all"):
        over = False
        for size in PASTE_BYTES:
            if over:
                print("paste of %4d KiB at the main menu: not run (a smaller paste passed the limit)" % (size // 1024))
                continue
            got = [paste(exe, size, limit) for _ in range(runs)]
            if any(t is None for t, _, _ in got):
                over = True
                print("paste of %4d KiB at the main menu: not taken in within %.0f s" % (size // 1024, limit))
                continue
            print("paste of %4d KiB at the main menu: taken in %s; game peak memory %d kB before, %d kB after (max)"
                  % (size // 1024, spread([t for t, _, _ in got], 1, "s"), max(b for _, b, _ in got),
                     max(a for _, _, a in got)))
    if which in ("interrupt", "all"):
        show_interrupt("20 ms into drawing the %d KiB notice board" % NOTICE_KIB[-1],
                       interrupt_notice(exe, NOTICE_KIB[-1], limit), limit)
        show_interrupt("after half of a %d KiB paste" % (PASTE_BYTES[-1] // 1024),
                       interrupt_paste(exe, PASTE_BYTES[-1], limit), limit)


if __name__ == "__main__":
    main()
