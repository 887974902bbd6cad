# Shared by the kitty_*_test.sh scripts and terminal_kitty_test.sh: the real
# qiwen in kitty, a terminal that reports key presses and releases (the kitty
# keyboard protocol), on a virtual X display, with real key-down and key-up
# events from xdotool. Sourced, not run:
#
#   . "$2/tests/e2e/kitty_lib.sh" "$@"   # $1 qiwen, $2 the source dir
#   k_start                   Xvfb, then kitty running the game in a fresh
#                             working directory with the notice files
#   k_to_menu                 the fresh code "00000", "0", the main menu
#   k_wait TEXT [SECS]        until a screen the game drew since the last key
#                             event (or the one it was drawing) shows TEXT
#   k_wait_at ROW COL         until the player is drawn there (and shown)
#   k_press KEY [MS]          a key held MS (150) milliseconds, then released
#   k_press_each WORD         each letter a press of its own
#   k_down KEY / k_up KEY     key down / key up (X key names: w, 1, ctrl...)
#   k_ctrl KEY [MS]           Ctrl and KEY held together
#   k_hold_until TEXT KEY...  keys held until the game draws TEXT
#   k_screen [--ansi]         what kitty shows (`kitty @ get-text`)
#   k_mark                    a mark in the record, for the next four
#   k_turn EVENT KEY          xdotool EVENT KEY as one turn: until the game
#                             has taken it, tested its keys and waits again
#   k_screens [MARK]          every screen the game drew (since MARK)
#   k_trail [MARK]            "row col" of the player on each screen drawn
#   k_flight [MARK]           "distance row" of each jet-pack frame drawn
#   k_where                   "row col" of the player on the screen on stdin
#   k_stop / k_cont           the game stopped in one of its waits / going on
#   k_deliver EVENT KEY       (game stopped) keydown or keyup, until it waits
#                             to be read by the game
#   k_hold_in_flight KEY M N [HELD...]   the game stopped: it goes on; in
#                             the jet-pack, after the first frame seen at
#                             distance M or more, the keys HELD up and KEY
#                             down, after the first at N or more KEY up, the
#                             game stopped for the events
#   k_quit                    Ctrl+C, then the checks that the terminal is
#                             restored (status 130, `stty -g`, kitty flags)
#   k_fail MESSAGE            fails the test, showing the screen
#
# Two views of the screen. `k_screen` is kitty's own screen through its
# remote control; it takes most of a second per look, so it is for settled
# screens. Every byte the game writes is also recorded by kitty
# (--dump-bytes) within a few milliseconds: the game sends each frame as
# one synchronized update holding only what changed, so the helper reads
# the screens off a small model of the terminal fed the record, one screen
# after each frame. k_wait watches the record every 2 ms, so it sees every
# frame, also those kitty never shows (a frame followed by the next one
# before kitty draws).
#
# Stopping the game (SIGSTOP) takes the machine's speed out of a test where
# a key event must fall between two given key tests of the game: the game is
# stopped only inside a wait or a sleep, never between a key test and the
# write of its frame; a mark written to its terminal then lands in the
# record right after the last frame it wrote; a key event made meanwhile is
# in its input before it goes on, and its next key test (which reads the
# input first) sees it.
#
# The X server's auto-repeat is off (Xvfb -r), so every press the game sees
# is one the script made: a held key's repeats (from 660 ms, by default) are
# presses that end waits, as on the console, and would add turns at times no
# script controls. A k_press (150 ms) is held through the key tests after
# the wait it ends, which follow within microseconds. The display, kitty and
# the game are stopped when the script ends, however it ends.
set -u

K_QIWEN="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
K_SRC=${2:?source dir}
for tool in Xvfb kitty xdotool python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done

K_DIR=$(mktemp -d)
K_PLAY="$K_DIR/play"   # the game's working directory
K_SOCK="$K_DIR/kitty.sock"
K_DUMP="$K_DIR/dump"   # every byte the game wrote to the terminal
K_XVFB_PID=
K_KITTY_PID=
K_WIN=

k_cleanup() {
  [ -n "$K_KITTY_PID" ] && kill "$K_KITTY_PID" 2>/dev/null
  [ -n "$K_XVFB_PID" ] && kill "$K_XVFB_PID" 2>/dev/null
  [ -n "$K_KITTY_PID" ] && wait "$K_KITTY_PID" 2>/dev/null
  [ -n "$K_XVFB_PID" ] && wait "$K_XVFB_PID" 2>/dev/null
  # The game is kitty's grandchild: it ends with kitty's hang-up, unless it
  # was left stopped. (Once it has ended, its number may be another's.)
  if [ -s "$K_DIR/pid" ] && [ ! -e "$K_DIR/status" ] && kill -0 "$(cat "$K_DIR/pid")" 2>/dev/null; then
    kill -CONT "$(cat "$K_DIR/pid")" 2>/dev/null
    kill "$(cat "$K_DIR/pid")" 2>/dev/null
  fi
  rm -rf "$K_DIR"
}
trap k_cleanup EXIT

# The record of what the game wrote, and the game process.
cp "$K_SRC/tests/e2e/screen_record.py" "$K_DIR/"
cat >"$K_DIR/helper.py" <<'PY'
import fcntl, os, re, signal, struct, subprocess, sys, termios, time, unicodedata

from screen_record import Screen as Model, frames as record_frames, piece_ends

# An empty synchronized update: no effect on the screen, and never written
# by the game, which sends a frame only when it changes something.
MARK = b"\x1b[?2026h\x1b[?2026l"
FRAME_END = b"\x1b[?2026l"
SIZE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "size")

def Screen():
    """The terminal the game runs in (the size noted before it started)."""
    rows, cols = (int(n) for n in open(SIZE).read().split())
    return Model(rows, cols)

def frames(path, mark):
    with open(path, "rb") as f:
        return record_frames(f.read(), mark, Screen())

def screens(path, mark):
    return [s for _, s in frames(path, mark)[1:]]

def width(s):
    return sum(2 if unicodedata.east_asian_width(ch) in "WF" else 1 for ch in s)

def where(screen):
    """Row and column of the player: the grid starts under two lines (the
    hint and an empty line in a maze, the hint and the distance in the
    jet-pack), and each cell is two columns wide."""
    for row, line in enumerate(screen.split("\n")[2:]):
        if "我" in line:
            return row, width(line[: line.index("我")]) // 2
    return None

def distance(screen):
    m = re.search(r"累计里程:(\d+)", screen)
    return int(m.group(1)) if m else None

def wait(path, seconds, ready, since):
    """Until the screen as it was at `since` (a place in the record), or
    after a piece of it since (screen_record.piece_ends), is ready(text).
    Reads only what kitty has added since the last look, every 2 ms."""
    until = time.monotonic() + seconds
    screen = Screen()
    with open(path, "rb") as f:
        head = f.read(since)
        ends = piece_ends(head)
        done = ends[-1] if ends else 0
        screen.feed(head[:done])
        pending = head[done:]
        if ready(screen.text()):
            return 0
        while True:
            pending += f.read()
            at = 0
            for end in piece_ends(pending):
                screen.feed(pending[at:end])
                at = end
                if ready(screen.text()):
                    return 0
            pending = pending[at:]
            if time.monotonic() > until:
                return 1
            time.sleep(0.002)

def in_wait(pid):
    """Blocked in poll() with a timeout: the game waiting for a key or
    sleeping. (Its other polls, with none, only read what has come.)"""
    call = open(f"/proc/{pid}/syscall").read().split()
    if call[0] == "7":  # x86-64 poll(fds, count, timeout)
        return int(call[3], 16) != 0
    return call[0] in ("271", "73")  # ppoll on x86-64, on arm64

def in_key_wait(pid):
    """Blocked in poll() with no time limit: the game waiting for a key.
    (After the press that ends a wait the game reads on for the chord
    window, a poll with a short limit: the keys are not tested yet.)"""
    call = open(f"/proc/{pid}/syscall").read().split()
    if call[0] == "7":  # x86-64 poll(fds, count, timeout)
        return int(call[3], 16) & 0xFFFFFFFF == 0xFFFFFFFF
    return call[0] in ("271", "73") and int(call[3], 16) == 0  # ppoll with no timeout

def stopped(pid):
    return open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0] in "tT"

def stop(pid):
    while True:
        os.kill(pid, signal.SIGSTOP)
        while not stopped(pid):
            time.sleep(0.0005)
        if in_wait(pid):
            break
        os.kill(pid, signal.SIGCONT)  # a few microseconds from a wait
        time.sleep(0.001)
    tty = os.open(f"/proc/{pid}/fd/1", os.O_WRONLY | os.O_NOCTTY)
    os.write(tty, MARK)
    os.close(tty)

def queued(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]

def deliver(pid, command):
    """Runs the key event's command; returns once its bytes wait in the
    game's input (the game is stopped, so nothing else reads them)."""
    tty = os.open(f"/proc/{pid}/fd/0", os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    before = queued(tty)
    subprocess.run(command, check=True)
    until = time.monotonic() + 10
    while queued(tty) <= before:
        if time.monotonic() > until:
            return 1
        time.sleep(0.002)
    os.close(tty)
    return 0

def hold(path, pid, win, key, first, last, held):
    """In the jet-pack, the game stopped: lets it go on, then in the wait of
    the first frame seen at distance `first` or more lets the keys `held`
    come up and `key` go down, and `key` up in the wait of the first frame
    seen at `last` or more after it, the game stopped for the events. One
    process from start to end: no start-up time anywhere while the game
    runs."""
    far = lambda n: lambda s: (distance(s) if distance(s) is not None else -1) >= n
    xdotool = lambda event, k: ["xdotool", event, "--window", win, k]
    since = os.path.getsize(path)
    os.kill(pid, signal.SIGCONT)
    if wait(path, 10, far(first), since):
        return 1
    stop(pid)
    since = os.path.getsize(path)  # every frame after it is past the stop
    for k in held:
        if deliver(pid, xdotool("keyup", k)):
            return 1
    if deliver(pid, xdotool("keydown", key)):
        return 1
    os.kill(pid, signal.SIGCONT)
    if wait(path, 10, far(last), since):
        return 1
    stop(pid)
    if deliver(pid, xdotool("keyup", key)):
        return 1
    os.kill(pid, signal.SIGCONT)
    return 0

cmd, args = sys.argv[1], sys.argv[2:]
if cmd == "wait":
    sys.exit(wait(args[0], float(args[2]), lambda s: args[1] in s, int(args[3])))
elif cmd == "wait-at":
    at = (int(args[1]), int(args[2]))
    sys.exit(wait(args[0], float(args[3]), lambda s: where(s) == at, int(args[4])))
elif cmd == "hold":
    sys.exit(hold(args[0], int(args[1]), args[2], args[3], int(args[4]), int(args[5]), args[6:]))
elif cmd == "stop":
    stop(int(args[0]))
elif cmd == "deliver":
    sys.exit(deliver(int(args[0]), args[1:]))
elif cmd == "turn":
    # The game stopped, the key event delivered, the game on until it has
    # taken the key and waits again (its turn drawn, if it changed anything).
    pid = int(args[0])
    stop(pid)
    if deliver(pid, args[1:]):
        sys.exit(1)
    os.kill(pid, signal.SIGCONT)
    tty = os.open(f"/proc/{pid}/fd/0", os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
    until = time.monotonic() + 10
    while queued(tty) > 0 or stopped(pid) or not in_key_wait(pid):
        if time.monotonic() > until:
            sys.exit(1)
        time.sleep(0.002)
elif cmd == "screens":
    print("\n\f".join(screens(args[0], int(args[1]))))
elif cmd == "last":
    print(frames(args[0], 0)[-1][1])
elif cmd == "where":
    at = where(sys.stdin.read())
    print(*(at or ("-", "-")))
elif cmd == "trail":
    last = None  # a frame that moved nothing, or a stop's mark, is no new place
    for s in screens(args[0], int(args[1])):
        if where(s) and where(s) != last:
            print(*where(s))
        last = where(s) or last
elif cmd == "flight":
    # A line "|" where the game was stopped.
    for raw, s in frames(args[0], int(args[1]))[1:]:
        if raw.endswith(MARK):
            print("|")
        elif distance(s) is not None:
            at = where(s)
            print(distance(s), at[0] if at else "-")
PY

# What runs in kitty's window: the game between two readings of `stty -g`,
# its exit status, then a probe of the kitty keyboard flags the next
# full-screen program would find (the query and the device attributes
# request on the alternate screen, as the game sends them), and the window
# stays open.
cat >"$K_DIR/probe.py" <<'PY'
import os, select, sys, termios, tty
fd = sys.stdin.fileno()
old = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    os.write(1, b"\x1b[?1049h\x1b[?u\x1b[c\x1b[?1049l")
    got = b""
    while not got.endswith(b"c") and select.select([fd], [], [], 3)[0]:
        got += os.read(fd, 100)
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, old)
open(sys.argv[1], "wb").write(got)
PY

# Starts Xvfb and kitty with the game; extra arguments go to qiwen.
k_start() {
  local fd a args=""
  for a in "$@"; do args+=" '$a'"; done
  mkdir -p "$K_PLAY"
  cp -r "$K_SRC/strings" "$K_PLAY/" 2>/dev/null
  cat >"$K_DIR/run.sh" <<SH
#!/usr/bin/env bash
cd '$K_PLAY'
echo SHELL-SCREEN-BEFORE
stty -g > '$K_DIR/before'
stty size > '$K_DIR/size'
sh -c 'echo \$\$ > "$K_DIR/pid"; exec "\$0" "\$@"' '$K_QIWEN'$args
echo \$? > '$K_DIR/status'
stty -g > '$K_DIR/after'
python3 '$K_DIR/probe.py' '$K_DIR/flags'
sleep 600
SH
  chmod +x "$K_DIR/run.sh"

  # A display of this script's own (no other script running now has its
  # number: the scripts run side by side); the server says when it is
  # ready. -noreset: by default the
  # server starts afresh whenever its last client leaves, and a window
  # search that ends while kitty is connecting would leave kitty without a
  # display.
  exec {fd}>"$K_DIR/display"
  Xvfb ":$((1000 + $$))" -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset -r \
    >"$K_DIR/xvfb.log" 2>&1 &
  K_XVFB_PID=$!
  exec {fd}>&-
  for _ in $(seq 200); do [ -s "$K_DIR/display" ] && break; sleep 0.05; done
  [ -s "$K_DIR/display" ] || k_fail "Xvfb did not start: $(cat "$K_DIR/xvfb.log")"
  export DISPLAY=":$(head -1 "$K_DIR/display")"

  # A small window in a small font: kitty draws in software here.
  LIBGL_ALWAYS_SOFTWARE=1 LANG=C.UTF-8 LC_ALL=C.UTF-8 QIWEN_SITE= \
    kitty --config NONE -o allow_remote_control=yes -o remember_window_size=no \
    -o font_size=6 -o initial_window_width=640 -o initial_window_height=480 \
    --listen-on "unix:$K_SOCK" --dump-bytes "$K_DUMP" "$K_DIR/run.sh" >"$K_DIR/kitty.log" 2>&1 &
  K_KITTY_PID=$!
  for _ in $(seq 200); do
    K_WIN=$(xdotool search --pid "$K_KITTY_PID" 2>/dev/null | tail -1)
    [ -n "$K_WIN" ] && [ -S "$K_SOCK" ] && [ -s "$K_DIR/pid" ] && break
    sleep 0.05
  done
  [ -n "$K_WIN" ] || k_fail "kitty did not start on $DISPLAY: $(cat "$K_DIR/kitty.log")"
}

k_screen() { timeout 10 kitty @ --to "unix:$K_SOCK" get-text "$@" 2>/dev/null; }

k_fail() {
  echo "FAIL: $*"
  echo "---- the game's last screen:"
  python3 "$K_DIR/helper.py" last "$K_DUMP" 2>/dev/null
  echo "---- kitty's screen:"
  k_screen | awk 'NF { for (; n > 0; n--) print ""; print; next } { n++ }'   # no blank lines at the end
  exit 1
}

# Waits look at the screens from the one the game was drawing at the last
# key event on: a screen that comes and goes before the wait begins is not
# missed.
K_EVENT=0
k_event() { K_EVENT=$(stat -c %s "$K_DUMP"); }

k_wait() {
  python3 "$K_DIR/helper.py" wait "$K_DUMP" "$1" "${2:-10}" "$K_EVENT" || k_fail "the screen never showed: $1"
}

k_down() { k_event; xdotool keydown --window "$K_WIN" "$1"; }
k_up() { k_event; xdotool keyup --window "$K_WIN" "$1"; }

k_press() {
  local ms=${2:-150}
  k_down "$1"
  sleep "$((ms / 1000)).$(printf %03d $((ms % 1000)))"
  k_up "$1"
}

# Each character of a word as a press of its own ("SSSDDDD" for s s s d...).
k_press_each() {
  local i
  for ((i = 0; i < ${#1}; i++)); do k_press "$(tr '[:upper:]' '[:lower:]' <<<"${1:i:1}")"; done
}

k_ctrl() {
  k_down ctrl
  k_press "$1" "${2:-150}"
  k_up ctrl
}

# KEYS held (pressed in their order) until the game draws TEXT, then
# released: whatever the game does in between sees them held.
k_hold_until() {
  local text=$1 i
  shift
  for ((i = 1; i <= $#; i++)); do k_down "${!i}"; done
  k_wait "$text"
  for ((i = $#; i >= 1; i--)); do k_up "${!i}"; done
}

# Text at the login's prompts: the game reads lines there, with the
# keyboard protocol's flags popped, so the keys arrive as plain text.
k_type() { k_event; xdotool type --window "$K_WIN" --delay 30 "$1"; }
k_enter() { k_event; xdotool key --window "$K_WIN" Return; }

k_to_menu() {
  k_wait "初始存档码:00000"
  k_type "${1:-00000}"
  k_enter
  k_wait "是否允许游戏访问您的网络"
  k_type 0
  k_enter
  k_wait "请选择想要游玩的章节:"
}

k_mark() { stat -c %s "$K_DUMP"; }
# A key event (xdotool keydown KEY) as a turn: the game stopped, the event
# in its input, then the game on until it has taken it and waits again.
k_turn() {
  k_event
  python3 "$K_DIR/helper.py" turn "$(cat "$K_DIR/pid")" xdotool "$1" --window "$K_WIN" "$2" ||
    k_fail "the game did not take $1 $2 and wait again"
}
k_screens() { python3 "$K_DIR/helper.py" screens "$K_DUMP" "${1:-0}"; }
k_where() { python3 "$K_DIR/helper.py" where; }
k_trail() { python3 "$K_DIR/helper.py" trail "$K_DUMP" "${1:-0}"; }
k_flight() { python3 "$K_DIR/helper.py" flight "$K_DUMP" "${1:-0}"; }

# Until the player is drawn at ROW COL on the game's current screen, and
# then on kitty's.
k_wait_at() {
  python3 "$K_DIR/helper.py" wait-at "$K_DUMP" "$1" "$2" "${3:-10}" "$K_EVENT" ||
    k_fail "the player never got to ($1 $2)"
  k_expect_at "$1" "$2"
}

# The player's place on kitty's screen must be ROW COL.
k_expect_at() {
  local at
  at=$(k_screen | k_where)
  [ "$at" = "$1 $2" ] || k_fail "the player is at ($at), not ($1 $2)"
}

k_stop() { python3 "$K_DIR/helper.py" stop "$(cat "$K_DIR/pid")" || k_fail "the game could not be stopped"; }

k_cont() { kill -CONT "$(cat "$K_DIR/pid")"; }
k_deliver() {
  k_event
  python3 "$K_DIR/helper.py" deliver "$(cat "$K_DIR/pid")" xdotool "$1" --window "$K_WIN" "$2" ||
    k_fail "$1 $2 never reached the game"
}
k_hold_in_flight() {
  k_event
  python3 "$K_DIR/helper.py" hold "$K_DUMP" "$(cat "$K_DIR/pid")" "$K_WIN" "$@" ||
    k_fail "$1 could not be held in the flight from distance $2 to $3"
}

# Ctrl+C (kitty reports it as CSI 99;5u, not as a byte) ends the game with
# status 130; the terminal's modes are as the shell had them, the kitty
# keyboard flags are popped (the alternate screen's stack reads 0 again for
# the next program) and the shell's screen is back.
k_quit() {
  k_down ctrl
  k_event
  xdotool key --window "$K_WIN" c
  k_up ctrl
  local until=$((SECONDS + 10))
  while [ ! -s "$K_DIR/flags" ] && [ "$SECONDS" -lt "$until" ]; do sleep 0.1; done
  [ -s "$K_DIR/status" ] || k_fail "the game did not end"
  [ "$(cat "$K_DIR/status")" = 130 ] || k_fail "Ctrl+C ended the game with status $(cat "$K_DIR/status"), not 130"
  cmp -s "$K_DIR/before" "$K_DIR/after" ||
    k_fail "stty -g differs: $(cat "$K_DIR/before") / $(cat "$K_DIR/after")"
  grep -q $'\e\\[?0u' "$K_DIR/flags" || k_fail "kitty keyboard flags left behind: $(od -c "$K_DIR/flags" | head -2)"
  k_screen | grep -q SHELL-SCREEN-BEFORE || k_fail "the shell's screen is not back"
}
