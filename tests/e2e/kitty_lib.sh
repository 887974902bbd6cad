# Shared by the kitty_*_test.sh scripts and terminal_kitty_test.sh: the real
# qiwen in kitty, a terminal that reports key presses and releases (the kitty
# keyboard protocol), on a virtual X display, with real key-down and key-up
# events from xdotool. Sourced, not run:
#
#   . "$2/tests/e2e/kitty_lib.sh" "$@"   # $1 qiwen, $2 the source dir
#   k_start                   Xvfb, then kitty running the game in a fresh
#                             working directory with the notice files
#   k_to_menu                 the fresh code "00000", "0", the main menu
#   k_wait TEXT [SECS]        until the game's current screen shows TEXT
#   k_press KEY [MS]          a key held MS (150) milliseconds, then released
#   k_down KEY / k_up KEY     key down / key up (X key names: w, 1, ctrl...)
#   k_ctrl KEY [MS]           Ctrl and KEY held together
#   k_screen [--ansi]         what kitty shows (`kitty @ get-text`)
#   k_mark                    prints a mark for k_screens / k_trail since it
#   k_screens [MARK]          every screen the game drew (since MARK)
#   k_wait_at ROW COL         until the player is drawn there (and shown)
#   k_where                   "row col" of the player on the screen on stdin
#   k_trail [MARK]            "row col" of the player on each screen drawn
#   k_flight [MARK]           "distance row" of each jet-pack frame drawn
#   k_stop / k_cont           stops / resumes the game process
#   k_quit                    Ctrl+C, then the checks that the terminal is
#                             restored (status 130, `stty -g`, kitty flags)
#   k_fail MESSAGE            fails the test, showing the screen
#
# Two views of the screen. `k_screen` is kitty's own screen through its
# remote control; it takes most of a second per look, so it is for settled
# screens. Every byte the game writes is also recorded by kitty
# (--dump-bytes) within a few milliseconds: the game starts each screen with
# a clear (cursor home), so the text after the last clear is its current
# screen. k_wait watches that record every 5 ms, which is what lets a test
# act on one frame of a 100 ms loop, and it holds frames that kitty never
# shows: a frame followed by the next screen in the same synchronized update.
#
# The X server's auto-repeat is set explicitly to the X defaults, 660 ms
# then every 40 ms: a key held longer repeats, and each repeat is a press
# that ends a wait, as on the console. A k_press (150 ms) never repeats; it
# is held through the key tests after the wait it ends, which follow within
# microseconds. The display, kitty and the game are stopped when the script
# ends, however it ends.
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
  # was stopped.
  if [ -s "$K_DIR/pid" ] && kill -0 "$(cat "$K_DIR/pid")" 2>/dev/null; then
    kill -CONT "$(cat "$K_DIR/pid")" 2>/dev/null
    kill "$(cat "$K_DIR/pid")" 2>/dev/null
  fi
  rm -rf "$K_DIR"
}
trap k_cleanup EXIT

# Reads the record of what the game wrote (see the head of this file).
cat >"$K_DIR/screens.py" <<'PY'
import re, sys, time, unicodedata

HOME = b"\x1b[H"  # the game's clear; its other moves always have a row
ESCAPE = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b[^\[]")

def text(raw):
    return ESCAPE.sub(b"", raw).replace(b"\r", b"").decode("utf-8", "replace")

def screens(path, mark):
    with open(path, "rb") as f:
        f.seek(mark)
        return [text(s) for s in f.read().split(HOME)]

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

def wait(path, seconds, ready):
    """Until the screen being drawn (the text since the last clear) is
    ready(text); reads only what kitty has added since the last look."""
    until = time.monotonic() + seconds
    current = b""
    with open(path, "rb") as f:
        while True:
            current += f.read()
            last = current.rfind(HOME)
            if last > 0:
                current = current[last:]
            if ready(text(current)):
                return 0
            if time.monotonic() > until:
                return 1
            time.sleep(0.005)

cmd, args = sys.argv[1], sys.argv[2:]
if cmd == "wait":
    sys.exit(wait(args[0], float(args[2]), lambda s: args[1] in s))
elif cmd == "wait-at":
    at = (int(args[1]), int(args[2]))
    sys.exit(wait(args[0], float(args[3]), lambda s: where(s) == at))
elif cmd == "screens":
    print("\n\f".join(screens(args[0], int(args[1]))))
elif cmd == "last":
    print(screens(args[0], 0)[-1])
elif cmd == "where":
    at = where(sys.stdin.read())
    print(*(at or ("-", "-")))
elif cmd == "trail":
    for s in screens(args[0], int(args[1])):
        if where(s):
            print(*where(s))
elif cmd == "flight":
    for s in screens(args[0], int(args[1])):
        m = re.search(r"累计里程:(\d+)", s)
        if m:
            at = where(s)
            print(m.group(1), at[0] if at else "-")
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
  local fd args=""
  for a in "$@"; do args+=" '$a'"; done
  mkdir -p "$K_PLAY"
  cp -r "$K_SRC/strings" "$K_PLAY/" 2>/dev/null
  cat >"$K_DIR/run.sh" <<SH
#!/usr/bin/env bash
cd '$K_PLAY'
echo SHELL-SCREEN-BEFORE
stty -g > '$K_DIR/before'
sh -c 'echo \$\$ > "$K_DIR/pid"; exec "\$0" "\$@"' '$K_QIWEN'$args
echo \$? > '$K_DIR/status'
stty -g > '$K_DIR/after'
python3 '$K_DIR/probe.py' '$K_DIR/flags'
sleep 600
SH
  chmod +x "$K_DIR/run.sh"

  # A free display, chosen by the server itself.
  exec {fd}>"$K_DIR/display"
  Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -ardelay 660 -arinterval 40 \
    >"$K_DIR/xvfb.log" 2>&1 &
  K_XVFB_PID=$!
  exec {fd}>&-
  for _ in $(seq 100); do [ -s "$K_DIR/display" ] && break; sleep 0.05; done
  [ -s "$K_DIR/display" ] || { echo "SKIP: Xvfb did not start"; cat "$K_DIR/xvfb.log"; exit 0; }
  export DISPLAY=":$(head -1 "$K_DIR/display")"

  LIBGL_ALWAYS_SOFTWARE=1 LANG=C.UTF-8 LC_ALL=C.UTF-8 QIWEN_SITE= \
    kitty --config NONE -o allow_remote_control=yes -o remember_window_size=no \
    -o initial_window_width=1100 -o initial_window_height=900 \
    --listen-on "unix:$K_SOCK" --dump-bytes "$K_DUMP" "$K_DIR/run.sh" >"$K_DIR/kitty.log" 2>&1 &
  K_KITTY_PID=$!
  for _ in $(seq 200); do
    K_WIN=$(xdotool search --pid "$K_KITTY_PID" 2>/dev/null | tail -1)
    [ -n "$K_WIN" ] && [ -S "$K_SOCK" ] && [ -s "$K_DIR/pid" ] && break
    sleep 0.05
  done
  [ -n "$K_WIN" ] || k_fail "kitty did not start: $(cat "$K_DIR/kitty.log")"
}

k_screen() { timeout 10 kitty @ --to "unix:$K_SOCK" get-text "$@" 2>/dev/null; }

k_fail() {
  echo "FAIL: $*"
  echo "---- the game's last screen:"
  python3 "$K_DIR/screens.py" last "$K_DUMP" 2>/dev/null
  echo "---- kitty's screen:"
  k_screen | awk 'NF { for (; n > 0; n--) print ""; print; next } { n++ }'   # no blank lines at the end
  exit 1
}

k_wait() {
  python3 "$K_DIR/screens.py" wait "$K_DUMP" "$1" "${2:-10}" ||
    k_fail "the screen never showed: $1"
}

k_down() { xdotool keydown --window "$K_WIN" "$1"; }
k_up() { xdotool keyup --window "$K_WIN" "$1"; }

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

# Text at the login's prompts: the game reads lines there, with the
# keyboard protocol's flags popped, so the keys arrive as plain text.
k_type() { xdotool type --window "$K_WIN" --delay 30 "$1"; }
k_enter() { xdotool key --window "$K_WIN" Return; }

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
k_screens() { python3 "$K_DIR/screens.py" screens "$K_DUMP" "${1:-0}"; }
k_where() { python3 "$K_DIR/screens.py" where; }
k_trail() { python3 "$K_DIR/screens.py" trail "$K_DUMP" "${1:-0}"; }
k_flight() { python3 "$K_DIR/screens.py" flight "$K_DUMP" "${1:-0}"; }

# Until the player is drawn at ROW COL on the game's current screen, and
# then on kitty's.
k_wait_at() {
  python3 "$K_DIR/screens.py" wait-at "$K_DUMP" "$1" "$2" "${3:-10}" ||
    k_fail "the player never got to ($1 $2)"
  k_expect_at "$1" "$2"
}

# The player's place on kitty's screen must be ROW COL.
k_expect_at() {
  local at
  at=$(k_screen | k_where)
  [ "$at" = "$1 $2" ] || k_fail "the player is at ($at), not ($1 $2)"
}

k_stop() { kill -STOP "$(cat "$K_DIR/pid")"; }
k_cont() { kill -CONT "$(cat "$K_DIR/pid")"; }

k_file() { cat "$K_PLAY/$1" 2>/dev/null; }

# Ctrl+C (kitty reports it as CSI 99;5u, not as a byte) ends the game with
# status 130; the terminal's modes are as the shell had them, the kitty
# keyboard flags are popped (the alternate screen's stack reads 0 again for
# the next program) and the shell's screen is back.
k_quit() {
  k_down ctrl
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
