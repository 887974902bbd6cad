# What the end-to-end tests of held keys share, whatever real terminal the
# game runs in (kitty_lib.sh, xtermjs_lib.sh, foot_lib.sh source it after
# checking their tools). Sourced, not run. The terminal's own library
# defines:
#   k_start [ARGS]      the terminal running "$K_DIR/run.sh" (k_write_run)
#                       and the game in it, its bytes recorded in $K_DUMP
#   k_screen            what the terminal itself shows
#   k_key EVENT KEY     a key event (keydown / keyup; X key names: w, 1,
#                       ctrl, Return...), and K_KEY_CMD, the same as one
#                       command (%e the event, %k the key) for the helper
#   k_type TEXT / k_enter   text and Enter at the login's prompts
#   k_ctrl_c            Ctrl+C as the terminal sends it
#   k_stop_terminal     ends the terminal (the script's end, however it ends)
# and this file gives, on top:
#   k_to_menu                 the fresh code "00000", "0", the main menu
#   k_wait TEXT [SECS]        until a screen the game drew since the last key
#                             event (or the one it was drawing) shows TEXT
#   k_wait_at ROW COL         until the player is drawn there (and shown)
#   k_down KEY / k_up KEY, k_press KEY [MS] (held MS, 150, then released),
#   k_press_each WORD, k_ctrl KEY [MS], k_hold_until TEXT KEY...
#   k_mark                    a mark in the record, for the next four
#   k_wait_written BYTES MARK until the game has written BYTES after MARK
#   k_turn EVENT KEY          a key event as one turn: until the game has
#                             taken it, tested its keys and waits again
#   k_screens [MARK], k_trail [MARK] ("row col" of the player on each
#                             screen), k_flight [MARK] ("distance row" of
#                             each jet-pack frame), k_where (stdin)
#   k_key_wait                until the game waits for a key
#   k_stop / k_cont           the game stopped in one of its waits / going on
#   k_stop_at N               the game stopped in the jet-pack, in the wait
#                             of the first frame at distance N or more
#   k_deliver EVENT KEY       (game stopped) the key event, until its bytes
#                             wait in the game's input
#   k_hold_in_flight KEY M N [HELD...]   in the jet-pack, KEY down in the
#                             wait of the first frame at distance M or more,
#                             up in that of the first at N or more
#   k_quit [PATTERN]          Ctrl+C, then the checks that the terminal is
#                             restored: status 130, `stty -g` as before, the
#                             shell's screen back, and the next program's
#                             probe (the kitty flags' query, DECRQM about
#                             win32-input-mode, on the alternate screen)
#                             answered with PATTERN (grep -E; by default
#                             $K_RESTORED, which the terminal library sets)
#   k_fail MESSAGE            fails the test, showing the screens
# How the record is read and why the game is stopped for key events:
# docs/held-keys.md ("How the harness sees and times things").
set -u

K_DIR=$(mktemp -d)
K_PLAY="$K_DIR/play"   # the game's working directory
K_DUMP="$K_DIR/dump"   # every byte the game wrote to the terminal
: >"$K_DUMP"

k_cleanup() {
  k_stop_terminal
  # The game ends with its terminal's hang-up, unless it was left stopped.
  # (Once it has ended, its number may be another's.)
  if [ -s "$K_DIR/pid" ] && [ ! -e "$K_DIR/status" ] && kill -0 "$(cat "$K_DIR/pid")" 2>/dev/null; then
    kill -CONT "$(cat "$K_DIR/pid")" 2>/dev/null
    kill "$(cat "$K_DIR/pid")" 2>/dev/null
  fi
  rm -rf "$K_DIR"
}
trap k_cleanup EXIT

cp "$K_SRC/tests/e2e/screen_record.py" "$K_SRC/tests/e2e/keys_helper.py" "$K_DIR/"
mv "$K_DIR/keys_helper.py" "$K_DIR/helper.py"

# What the next full-screen program would find: the kitty keyboard flags'
# query, DECRQM about win32-input-mode and the device attributes request,
# on the alternate screen, as the game sends them; the answers are saved.
cat >"$K_DIR/probe.py" <<'PY'
import os, select, sys, termios, tty
fd = sys.stdin.fileno()
old = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    os.write(1, b"\x1b[?1049h\x1b[?9001$p\x1b[?u\x1b[c\x1b[?1049l")
    got = b""
    while not got.endswith(b"c") and select.select([fd], [], [], 3)[0]:
        got += os.read(fd, 100)
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, old)
open(sys.argv[1], "wb").write(got)
PY

# What runs in the terminal: the game between two readings of `stty -g`,
# its exit status, then the probe, and the terminal stays open. Extra
# arguments go to qiwen. K_FIRST: shell lines to run before anything (a
# wait for the window's size); K_RELAY=1: the game in pty_relay.py, which
# records what it writes and reads its terminal's modes itself.
k_write_run() {
  local a args="" game
  for a in "$@"; do args+=" '$a'"; done
  mkdir -p "$K_PLAY"
  cp -r "$K_SRC/strings" "$K_PLAY/" 2>/dev/null
  if [ -n "${K_RELAY:-}" ]; then
    cp "$K_SRC/tests/e2e/pty_relay.py" "$K_DIR/"
    game="python3 '$K_DIR/pty_relay.py' '$K_DUMP' '$K_DIR/pid' '$K_DIR/before' '$K_DIR/after' '$K_QIWEN'$args"
  else
    # K_JOBS: under job control (job_control.py), SIGTSTP a real stop,
    # continued at once, each noted in $K_DIR/stops.
    [ -n "${K_JOBS:-}" ] && cp "$K_SRC/tests/e2e/job_control.py" "$K_DIR/"
    game="stty -g > '$K_DIR/before'
${K_JOBS:+python3 '$K_DIR/job_control.py' '$K_DIR/stops' }sh -c 'echo \$\$ > \"$K_DIR/pid\"; exec \"\$0\" \"\$@\"' '$K_QIWEN'$args"
  fi
  cat >"$K_DIR/run.sh" <<SH
#!/usr/bin/env bash
${K_FIRST:-}
cd '$K_PLAY'
echo SHELL-SCREEN-BEFORE
stty size > '$K_DIR/size'
$game
echo \$? > '$K_DIR/status'
[ -n "${K_RELAY:-}" ] || stty -g > '$K_DIR/after'
python3 '$K_DIR/probe.py' '$K_DIR/flags'
sleep 600
SH
  chmod +x "$K_DIR/run.sh"
}

k_fail() {
  echo "FAIL: $*"
  echo "---- the game's last screen:"
  python3 "$K_DIR/helper.py" last "$K_DUMP" 2>/dev/null
  echo "---- the terminal's screen:"
  k_screen | awk 'NF { for (; n > 0; n--) print ""; print; next } { n++ }'   # no blank lines at the end
  exit 1
}

# Waits look at the screens from the one the game was drawing at the last
# key event on: a screen that comes and goes before the wait begins is not
# missed.
K_EVENT=0
k_event() { K_EVENT=$(wc -c <"$K_DUMP" | tr -d " "); }

k_wait() {
  python3 "$K_DIR/helper.py" wait "$K_DUMP" "$1" "${2:-10}" "$K_EVENT" || k_fail "the screen never showed: $1"
}

k_down() { k_event; k_key keydown "$1"; }
k_up() { k_event; k_key keyup "$1"; }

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

k_to_menu() {
  k_wait "初始存档码:00000"
  k_type "${1:-00000}"
  k_enter
  k_wait "是否允许游戏访问您的网络"
  k_type 0
  k_enter
  k_wait "请选择想要游玩的章节:"
}

k_mark() { wc -c <"$K_DUMP" | tr -d " "; }
# Until the game has written BYTES after the place MARK in the record.
k_wait_written() {
  local until=$((SECONDS + 10))
  until tail -c +"$(($2 + 1))" "$K_DUMP" | LC_ALL=C grep -aqF -- "$1"; do
    [ "$SECONDS" -lt "$until" ] || k_fail "the game never wrote $(printf %q "$1")"
    sleep 0.01
  done
}
k_turn() {
  k_event
  python3 "$K_DIR/helper.py" turn "$(cat "$K_DIR/pid")" "$1" "$2" ||
    k_fail "the game did not take $1 $2 and wait again"
}
k_screens() { python3 "$K_DIR/helper.py" screens "$K_DUMP" "${1:-0}"; }
k_where() { python3 "$K_DIR/helper.py" where; }
k_trail() { python3 "$K_DIR/helper.py" trail "$K_DUMP" "${1:-0}"; }
k_flight() { python3 "$K_DIR/helper.py" flight "$K_DUMP" "${1:-0}"; }

# Until the player is drawn at ROW COL on the game's current screen, and
# then on the terminal's.
k_wait_at() {
  python3 "$K_DIR/helper.py" wait-at "$K_DUMP" "$1" "$2" "${3:-10}" "$K_EVENT" ||
    k_fail "the player never got to ($1 $2)"
  k_expect_at "$1" "$2"
}

# The player's place on the terminal's screen must be ROW COL (a few looks:
# the terminal draws a moment after the record has the frame).
k_expect_at() {
  local at i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    at=$(k_screen | k_where)
    [ "$at" = "$1 $2" ] && return 0
    sleep 0.2
  done
  k_fail "the player is at ($at), not ($1 $2)"
}

k_key_wait() {
  python3 "$K_DIR/helper.py" key-wait "$(cat "$K_DIR/pid")" 10 || k_fail "the game never waited for a key"
}
k_stop() { python3 "$K_DIR/helper.py" stop "$(cat "$K_DIR/pid")" || k_fail "the game could not be stopped"; }
# In the jet-pack: the game stopped in the wait of the first frame drawn at
# distance N or more since the last key event.
k_stop_at() {
  python3 "$K_DIR/helper.py" stop-at "$K_DUMP" "$(cat "$K_DIR/pid")" "$1" "$K_EVENT" ||
    k_fail "the game could not be stopped at distance $1"
}
k_cont() { kill -CONT "$(cat "$K_DIR/pid")"; }
k_deliver() {
  k_event
  python3 "$K_DIR/helper.py" deliver "$(cat "$K_DIR/pid")" "$1" "$2" || k_fail "$1 $2 never reached the game"
}
k_hold_in_flight() {
  k_event
  python3 "$K_DIR/helper.py" hold "$K_DUMP" "$(cat "$K_DIR/pid")" "$@" ||
    k_fail "$1 could not be held in the flight from distance $2 to $3"
}

# Ctrl+C ends the game with status 130; the terminal's modes are as the
# shell had them, its keyboard as the next program finds it (PATTERN, in
# the probe's answers) and the shell's screen is back.
k_quit() {
  k_event
  k_ctrl_c
  local until=$((SECONDS + 10))
  while [ ! -s "$K_DIR/flags" ] && [ "$SECONDS" -lt "$until" ]; do sleep 0.1; done
  [ -s "$K_DIR/status" ] || k_fail "the game did not end"
  [ "$(cat "$K_DIR/status")" = 130 ] || k_fail "Ctrl+C ended the game with status $(cat "$K_DIR/status"), not 130"
  cmp -s "$K_DIR/before" "$K_DIR/after" ||
    k_fail "stty -g differs: $(cat "$K_DIR/before") / $(cat "$K_DIR/after")"
  LC_ALL=C grep -aqE "${1:-$K_RESTORED}" "$K_DIR/flags" || k_fail "the keyboard left changed: $(od -c "$K_DIR/flags" | head -3)"
  until=$((SECONDS + 5))
  while ! k_screen | grep -q SHELL-SCREEN-BEFORE; do
    [ "$SECONDS" -lt "$until" ] || k_fail "the shell's screen is not back"
    sleep 0.2
  done
}
