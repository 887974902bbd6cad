#!/usr/bin/env python3
"""Turns played through the real qiwen in a pseudo-terminal (40 x 100,
TERM=xterm-256color): what the terminal gets per turn, what a turn costs the
game, and how long a key takes to show.

For each input kind, legacy (the bytes a plain terminal sends) and kitty
(the harness answers the game's start-up queries as a terminal with the
kitty keyboard protocol, then sends key press and release events). After a
press the game waits out a 20 ms chord window for the other keys of a chord
before it acts; the latency shows which input kinds pay it.

- level 1 and level 3 (replays, from the save code "1c000"): the player
  steps right and left between (1, 1) and (1, 2), one key per turn. Each
  turn: the key goes in, the harness waits for the frame that shows the
  player on his new cell (the model of ptygame.Screen reads the frames,
  whether the game sends whole screens or only what changed), then (kitty)
  the key's release. Keys go at least 30 ms apart (ptygame.Game.press):
  two keys within the chord window are one press of both.
    bytes/turn   what the game wrote for the turn (from the end of the frame
                 before to the end of this one)
    cpu/turn     the game's own processor time over all the turns
                 (/proc/PID/schedstat), divided by the turns
    latency      from the key written to the pty until the end of its frame
                 has arrived
- the jet-pack flight (chapter 2): the whole course, W pressed after the
  frames that keep the player between rows 8 and 11.
    bytes/frame  per frame of the flight (the first and last frames left out)
    cpu/frame    the game's processor time over the flight (from the first
                 frame on, the main menu after it included), per frame
    period       between the arrivals of two frames: the game's 0.1 s wait
                 as its clock really sleeps, plus drawing and writing

Beside the game, in the same run, two references:
- ncurses (ncursesw), drawing the very screens the game showed in the pty
  (characters and colours, read off the terminal model after each turn or
  frame) one after the other, by bench/ncurses_frames.c: its bytes per
  update, with ncurses' default cursor handling (the cursor put back where
  the screen's text ends) and with leaveok (left where the update ended).
  Left out where ncurses_frames was not built (no ncursesw).
- the floor: bench/syscall_floor.c in the same pty, making the system calls
  of a game turn and nothing else (block, read, the chord window's poll, the
  empty polls, one write of a frame the size of the game's), played turn
  by turn beside the game (a game turn, then a floor turn: the same load on
  the machine for both), the same keys: its CPU per turn. The first two
  turns of each level are left out of both CPU figures (the first after the
  level's screen is not a typical turn).
Ratios are the game's figure over the reference's.

    python3 bench/play_bench.py build-rel/qiwen [turns]
    python3 bench/play_bench.py build-rel/qiwen [turns] callgrind

(callgrind: instead of the above, the game's instructions per turn of level
1 and of level 3, legacy input: valgrind's callgrind over the whole process
for 2 + turns turns, less those for 2 turns, divided by the turns.)

(the references are looked for beside the game executable.)
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

import ptygame

LEVELS = {  # chapter-1 menu key, the hint line the turns show
    1: ("4", "尝试着使用W,A,S,D控制角色进入大门吧!"),
    3: ("6", None),
}
# The grid's cell (1, 1) on the screen: below the hint line and an empty line,
# two columns a cell.
HOME = (3, 2)


def pick(game, key, then, timeout=15.0):
    """A menu key: pressed, held until the screen shows `then`, released."""
    game.press(key)
    game.wait_text(then, timeout)
    game.release(key)


def quantiles(xs):
    xs = sorted(xs)
    at = lambda q: xs[round(q * (len(xs) - 1))]
    return xs[0], at(0.5), at(0.9), xs[-1]


def write_screens(path, rows, cols, screens):
    """The screens for ncurses_frames (its format is described there)."""
    with open(path, "w", encoding="utf-8") as f:
        f.write("%d %d\n" % (rows, cols))
        for cells in screens:
            last = max([r for r, row in enumerate(cells) if any(ch != " " for ch, _ in row)] or [-1])
            f.write("F %d 0\n" % (last + 1))
            for row in cells:
                f.write("".join("%02x%s" % (a, ch or "\t") for ch, a in row) + "\n")


def ncurses_bytes(exe, screens, variant, rows=40, cols=100):
    """Bytes of each update after the first (the first screen, on a blank
    terminal), ncurses drawing `screens`; None without the reference."""
    ref = os.path.join(os.path.dirname(os.path.abspath(exe)), "ncurses_frames")
    if not os.path.exists(ref) or len(screens) < 2:
        return None
    path = tempfile.mktemp(prefix="qiwen-screens-")
    try:
        write_screens(path, rows, cols, screens)
        out = subprocess.run([ref, path, variant], capture_output=True, check=True, timeout=60,
                             env=dict(os.environ, TERM="xterm-256color"))
    finally:
        if os.path.exists(path):
            os.remove(path)
    return [int(n) for n in out.stdout.split()][1:]


class Reference:
    """A reference program in a pty of its own, played turn by turn beside
    the game (a turn of the game, then one of each reference, and so on), so
    that all see the same load: its CPU per turn."""

    def __init__(self, path, args, kitty=False, ready=None):
        self.g = ptygame.Game(path, kitty=kitty, args=args)
        if kitty:
            self.g.wait(self.g.kitty_on, 5, "the kitty flags pushed")
        if ready:
            self.g.wait(lambda: ready(self.g.screen), 5, "the reference's first screen")
        self.g.pump(0.2)
        self.cpu0 = self.g.cpu_ns()
        self.turns = 0

    @staticmethod
    def beside(exe, name):
        """The reference's executable beside the game's, None where it was not built."""
        path = os.path.join(os.path.dirname(os.path.abspath(exe)), name)
        return path if os.path.exists(path) else None

    def turn(self, k, done=None):
        g = self.g
        frames = len(g.frames)
        g.press(k)
        g.wait(lambda: len(g.frames) > frames and (done is None or done(g.screen)), 5, "the reference's frame")
        g.release(k)
        self.turns += 1

    def cpu_per_turn(self):
        cpu = self.g.cpu_ns() - self.cpu0
        self.g.close()
        return cpu / max(1, self.turns)


def floor(exe, kitty, frame_bytes):
    """bench/syscall_floor.c: a turn's system calls, a frame of the game's size."""
    path = Reference.beside(exe, "syscall_floor")
    return path and Reference(path, [str(frame_bytes)] + (["kitty"] if kitty else []), kitty)


def careful_ncurses(exe, screen, path_file):
    """bench/ncurses_turns.c on the level's first screen: only the player's
    two cells drawn each turn (legacy keys: it asks for no protocol)."""
    path = Reference.beside(exe, "ncurses_turns")
    if not path:
        return None
    write_screens(path_file, 40, 100, [screen])
    return Reference(path, [path_file, str(HOME[0]), str(HOME[1]), str(HOME[1] + 2)],
                     ready=lambda sc: sc.where("我", HOME[0]) == HOME)


# Turns before the measured ones: the first after the level's screen is not
# a typical one, and the floor's frame takes the size of the second.
WARM_UP = 2


def enter_level(g, level, timeout=15.0):
    """From the login to the level's first turn, the player at (1, 1)."""
    key, hint = LEVELS[level]
    g.login("1c000")
    pick(g, "1", "开始冒险吧!", timeout)
    pick(g, key, "游戏将在3秒后开始", timeout)
    g.wait(lambda: g.screen.where("我", HOME[0]) == HOME, timeout, "the player at (1, 1)")
    if hint:
        g.wait_text(hint, timeout)
    g.pump(0.2)  # nothing more is coming


def step(g, i, timeout=5.0):
    """Turn i of the route: right on even turns, left on odd ones; returns
    once its frame shows the player on the new cell (the key still down)."""
    k, col = ("d", HOME[1] + 2) if i % 2 == 0 else ("a", HOME[1])
    frames = len(g.frames)
    g.press(k)
    g.wait(lambda: len(g.frames) > frames and g.screen.where("我", HOME[0]) == (HOME[0], col), timeout,
           "the player at column %d" % col)
    return k


def instructions(exe, level, turns):
    """The game's instructions (valgrind's callgrind, the whole process) for
    WARM_UP + turns turns, less those for WARM_UP turns: per turn."""
    total = []
    for n in (WARM_UP, WARM_UP + turns):
        with tempfile.TemporaryDirectory() as d:
            out = os.path.join(d, "callgrind.out")
            g = ptygame.Game(exe, prefix=["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out])
            try:
                enter_level(g, level, timeout=120.0)
                for i in range(n):
                    g.release(step(g, i, timeout=60.0))
            finally:
                g.close(timeout=120.0)  # Ctrl+C: callgrind writes its figures as the game ends
            with open(out) as f:
                total.append(int(re.search(r"^(?:totals|summary): (\d+)", f.read(), re.M).group(1)))
    return (total[1] - total[0]) / turns


def play_level(exe, kitty, level, turns):
    refs = {}
    path_file = tempfile.mktemp(prefix="qiwen-screen-")
    try:
        with ptygame.Game(exe, kitty=kitty) as g:
            enter_level(g, level)
            bytes_at = g.received
            screens = [g.screen.cell_attrs()]
            sizes, latencies = [], []
            cpu0 = None
            for i in range(WARM_UP + turns):
                if i == WARM_UP:
                    refs = {"floor": floor(exe, kitty, sizes[-1]),
                            "careful ncurses": careful_ncurses(exe, screens[0], path_file)}
                    cpu0 = g.cpu_ns()
                g.pace()
                sent = ptygame.now()
                k = step(g, i)
                t, end = g.frames[-1]
                latencies.append((t - sent) * 1000)
                sizes.append(end - bytes_at)
                bytes_at = end
                g.release(k)
                screens.append(g.screen.cell_attrs())
                if i >= WARM_UP:
                    col = HOME[1] + 2 if k == "d" else HOME[1]
                    if refs["floor"]:
                        refs["floor"].turn(k)
                    if refs["careful ncurses"]:
                        refs["careful ncurses"].turn(k, lambda sc: sc.where("我", HOME[0]) == (HOME[0], col))
            cpu = g.cpu_ns() - cpu0
            if g.screen.unknown:
                print("  (sequences the model did not follow: %s)" % sorted(g.screen.unknown))
    finally:
        if os.path.exists(path_file):
            os.remove(path_file)
    per_turn = {name: r.cpu_per_turn() for name, r in refs.items() if r}
    return sizes, cpu / turns, latencies, screens, per_turn


def fly(exe, kitty):
    with ptygame.Game(exe, kitty=kitty) as g:
        g.login("1c000")
        pick(g, "2", "开始冒险吧!")
        pick(g, "4", "游戏将在3秒后开始")
        # Ctrl+Z cuts the story short; its press also ends the first frame's
        # wait for a key.
        g.wait_text("你来到了一个管道中", 15)
        g.press("ctrl+z")
        g.wait_text("累计里程:0", 15)
        g.release("ctrl+z")
        distance = lambda: (re.findall(r"累计里程:(\d+)", g.screen.text()) or [None])[0]
        cpu0 = g.cpu_ns()
        seen = [(0, g.frames[-1][0], g.frames[-1][1])]  # (distance, arrival, bytes at the frame's end)
        screens = [g.screen.cell_attrs()]
        held = False
        while True:
            frames = len(g.frames)
            try:
                g.wait(lambda: len(g.frames) > frames, 2.0, "the next frame")
            except ptygame.Timeout:
                break
            if g.screen.find("请选择想要游玩的章节:"):
                break  # the flight is over: the main menu again
            d = distance()
            t, end = g.frames[-1]
            seen.append((int(d) if d else -1, t, end))
            screens.append(g.screen.cell_attrs())
            if held:
                g.release("w")
                held = False
            # W at the tests of frames 5, 9, 13, ...: pressed after the frame
            # before (each frame is written after its test).
            if d and int(d) >= 4 and int(d) % 4 == 0:
                g.press("w")
                held = True
        cpu = g.cpu_ns() - cpu0
        n = len(seen)
    # From the frame after the first (which waited for a key) to the last
    # frame before the main menu.
    sizes = [b[2] - a[2] for a, b in zip(seen, seen[1:])]
    periods = [(b[1] - a[1]) * 1000 for a, b in zip(seen, seen[1:])]
    return {"frames": n, "last": seen[-1][0], "sizes": sizes,
            "cpu": cpu / max(1, n - 1), "periods": periods, "screens": screens}


def beside_ncurses(exe, sizes, screens):
    """"bytes/turn mean G; ncurses default N (ratio), leaveok L (ratio)"."""
    game = statistics.mean(sizes)
    text = "mean %.1f" % game
    for variant in ("default", "leaveok"):
        ref = ncurses_bytes(exe, screens, variant)
        if ref:
            n = statistics.mean(ref)
            text += "; ncurses %s %.1f (game %.2fx)" % (variant, n, game / n if n else float("nan"))
    return text


def main():
    exe = sys.argv[1]
    turns = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    if sys.argv[3:] == ["callgrind"]:
        print("instructions per turn (callgrind, legacy input, %d turns):" % turns)
        for level in (1, 3):
            print("level %d: %.0f" % (level, instructions(exe, level, turns)))
        return
    print("40 x 100 pty, TERM=xterm-256color, %d turns per level" % turns)
    for kitty in (False, True):
        kind = "kitty" if kitty else "legacy"
        for level in (1, 3):
            sizes, cpu, lat, screens, refs = play_level(exe, kitty, level, turns)
            b = quantiles(sizes)
            l = quantiles(lat)
            vs_floor = "".join("; %s %.0f us (game %.2fx)" % (name, refs[name] / 1000, cpu / refs[name])
                               for name in ("floor", "careful ncurses") if refs.get(name))
            print("%-6s level %d: bytes/turn %s, median %d (min %d, max %d)"
                  % (kind, level, beside_ncurses(exe, sizes, screens), b[1], b[0], b[3]))
            print("%-6s level %d: cpu/turn %.0f us%s; latency median %.1f ms (p90 %.1f, min %.1f, max %.1f)"
                  % (kind, level, cpu / 1000, vs_floor, l[1], l[2], l[0], l[3]))
        f = fly(exe, kitty)
        if len(f["sizes"]) < 2 or len(f["periods"]) < 2:
            print("%-6s jet-pack: the flight ended early (%d frames)" % (kind, f["frames"]))
            continue
        b = quantiles(f["sizes"])
        p = quantiles(f["periods"])
        # The first frame waited for a key and the last is the main menu's.
        inner = f["sizes"][1:-1] or f["sizes"]
        print("%-6s jet-pack: %d frames (last distance %s); bytes/frame %s, median %d (min %d, max %d)"
              % (kind, f["frames"], f["last"], beside_ncurses(exe, inner, f["screens"][1:-1]), b[1], b[0], b[3]))
        print("%-6s jet-pack: cpu/frame %.0f us; period median %.1f ms (min %.1f, p90 %.1f, max %.1f, mean %.2f)"
              % (kind, f["cpu"] / 1000, p[1], p[0], p[2], p[3], statistics.mean(f["periods"])))


if __name__ == "__main__":
    main()
