# Shared by the kitty_*_test.sh scripts and terminal_kitty_test.sh: the real
# qiwen in kitty, a terminal that reports key presses and releases (the kitty
# keyboard protocol), on a virtual X display, with real key-down and key-up
# events from xdotool. Sourced, not run:
#
#   . "$2/tests/e2e/kitty_lib.sh" "$@"   # $1 qiwen, $2 the source dir
#
# The helpers (k_wait, k_turn, k_hold_in_flight, k_quit...) are those of
# keys_lib.sh; here kitty's own:
#   k_start                   Xvfb, then kitty running the game in a fresh
#                             working directory with the notice files
#   k_screen [--ansi]         what kitty shows (`kitty @ get-text`)
#   k_key EVENT KEY           xdotool keydown / keyup KEY in kitty's window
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

K_XVFB_PID=
K_KITTY_PID=
K_WIN=
k_stop_terminal() {
  [ -n "$K_KITTY_PID" ] && kill "$K_KITTY_PID" 2>/dev/null
  [ -n "$K_XVFB_PID" ] && kill "$K_XVFB_PID" 2>/dev/null
  [ -n "$K_KITTY_PID" ] && wait "$K_KITTY_PID" 2>/dev/null
  [ -n "$K_XVFB_PID" ] && wait "$K_XVFB_PID" 2>/dev/null
  return 0
}
. "$K_SRC/tests/e2e/keys_lib.sh"
K_SOCK="$K_DIR/kitty.sock"
# After the game the kitty keyboard flags are popped: the alternate
# screen's stack reads 0 again for the next program.
K_RESTORED=$'\e\\[\\?0u'

# Starts Xvfb and kitty with the game; extra arguments go to qiwen.
k_start() {
  local fd
  k_write_run "$@"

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
  export K_KEY_CMD="xdotool %e --window $K_WIN %k"
}

k_screen() { timeout 10 kitty @ --to "unix:$K_SOCK" get-text "$@" 2>/dev/null; }
k_key() { xdotool "$1" --window "$K_WIN" "$2"; }

# Text at the login's prompts, as kitty key events.
k_type() { k_event; xdotool type --window "$K_WIN" --delay 30 "$1"; }
k_enter() { k_event; xdotool key --window "$K_WIN" Return; }

# Ctrl+C: kitty reports it as CSI 99;5u, not as a byte.
k_ctrl_c() {
  k_down ctrl
  k_event
  xdotool key --window "$K_WIN" c
  k_up ctrl
}
