# Shared by the terminal_*_test.sh scripts: the real game in a tmux pane,
# driven the way a player meets it. Sourced, not run.
#
#   start_pane NAME        a fresh tmux server and a shell in a 100x30 pane
#   stop_server            ends the tmux server and waits until it is gone
#   run_game QIWEN         runs the game from that shell, noting `stty -g`
#                          before and after, the game's pid and exit status
#   type_line LINE         types LINE into the shell and Enter, with a last
#                          command that prints the line's own end mark
#   wait_mark [S]          until the pane shows the last typed line's mark
#                          (fails after S s, 10 by default)
#   wait_screen TEXT [S]   until the pane shows TEXT (fails after S s, 10)
#   wait_exit [S]          until the game's line (typed by type_line) has
#                          run to its end; prints the game's status
#   expect_restored        the terminal is as it was found
#   to_menu [CODE]         types the code (the fresh one by default) and "0"
#   with_notices SRC       puts the notice files beside the game
#   press KEY...           key presses a turn apart; press_each WORD
#   expect_file NAME TEXT  what the game wrote

set -u

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIP: tmux is not installed"
  exit 0
fi

E2E_DIR=$(mktemp -d)
E2E_SOCK="qiwen-e2e-$$"
tm() { tmux -u -L "$E2E_SOCK" -f /dev/null "$@"; }
# Ends the tmux server (and with it the pane's terminal) and returns once it
# has gone: a new client started while the old server is still on its way
# out may reach it and fail ("server exited unexpectedly"). tmux leaves its
# socket behind, so what is waited for is the server's process.
server_running() { pgrep -f -- "-L $E2E_SOCK " >/dev/null 2>&1; }
stop_server() {
  tm kill-server >/dev/null 2>&1
  local until=$((SECONDS + 10))
  while server_running; do
    if [ "$SECONDS" -ge "$until" ]; then
      echo "FAIL: the tmux server did not go away"
      exit 1
    fi
    sleep 0.05
  done
}

cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$E2E_DIR"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "---- pane:"
  tm capture-pane -p 2>/dev/null
  exit 1
}

# A server of an earlier start_pane is first waited away; a start that
# still meets one on its way out is tried again.
start_pane() {
  local tries
  for tries in 1 2 3 4 5; do
    stop_server
    tm new-session -d -x 100 -y 30 -s "$1" \
      "cd '$E2E_DIR' && env LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile" && break
    [ "$tries" = 5 ] && fail "tmux did not start"
  done
  local until=$((SECONDS + 6))
  while [ "$SECONDS" -lt "$until" ]; do
    tm capture-pane -p | grep -q '\$' && return 0
    sleep 0.1
  done
  fail "no shell prompt"
}

# A typed line ends with a command that prints its mark, "qiwen-mark-N"
# (N counts the lines typed): the shell prints it once the commands before
# it have run, and a pane that shows it has taken in everything written
# before it (the game's last bytes too, which tmux may not have read yet
# when the files its shell writes after it appear). The typed line holds
# the mark's pieces apart, so the line on the screen, wrapped or not, never
# reads as the mark.
E2E_MARKS=0
type_line() {
  E2E_MARKS=$((E2E_MARKS + 1))
  tm send-keys -l "$1; printf 'qiwen-mark-%s\\n' $E2E_MARKS"
  tm send-keys Enter
}
wait_mark() {
  local until=$((SECONDS + ${1:-10}))
  until tm capture-pane -p -J | grep -q "qiwen-mark-$E2E_MARKS\$"; do
    [ "$SECONDS" -lt "$until" ] || fail "the typed line never ran to its end (no qiwen-mark-$E2E_MARKS)"
    sleep 0.1
  done
}

run_game() {
  local exe
  exe="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  type_line "clear; echo SHELL-SCREEN-BEFORE; stty -g > before; sh -c 'echo \$\$ > pid; exec \"\$0\"' '$exe'; echo \$? > status; stty -g > after"
}

wait_screen() {
  local until=$((SECONDS + ${2:-10}))
  while [ "$SECONDS" -lt "$until" ]; do
    tm capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed: $1"
}

# The game's line (run_game's, or one typed the same way) has run to its end.
wait_exit() {
  wait_mark "${1:-10}"
  [ -s "$E2E_DIR/status" ] && [ -s "$E2E_DIR/after" ] || fail "the game ended without noting its status"
  cat "$E2E_DIR/status"
}

game_pid() { cat "$E2E_DIR/pid"; }

expect_restored() {
  cmp -s "$E2E_DIR/before" "$E2E_DIR/after" ||
    fail "stty -g differs: before $(cat "$E2E_DIR/before"), after $(cat "$E2E_DIR/after")"
  [ "$(tm display -p '#{alternate_on}')" = 0 ] || fail "still in the alternate screen"
  [ "$(tm display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
  tm capture-pane -p | grep -q SHELL-SCREEN-BEFORE || fail "the shell's screen is not back"
}

to_menu() {
  wait_screen "初始存档码:00000"
  tm send-keys "${1:-00000}" Enter
  wait_screen "是否允许游戏访问您的网络"
  tm send-keys "0" Enter
  wait_screen "请选择想要游玩的章节:"
}

# The notice files beside the game, as the play command has them.
with_notices() { cp -r "$1/strings" "$E2E_DIR/" 2>/dev/null; }

# One key press after another, each a turn of its own: a player's pace, well
# apart from the few milliseconds in which presses count as held together.
press() {
  local k
  for k in "$@"; do
    tm send-keys "$k"
    sleep 0.15
  done
}

# Each character of a word as a press of its own ("SSAD").
press_each() {
  local i
  for ((i = 0; i < ${#1}; i++)); do press "${1:i:1}"; done
}

# The pane with its colours as escape sequences.
colour_screen() { tm capture-pane -p -e; }

# A file the game wrote in its working directory.
game_file() { cat "$E2E_DIR/$1" 2>/dev/null; }

expect_file() {
  local got
  got=$(game_file "$1")
  [ "$got" = "$2" ] || fail "$1 holds '$got', not '$2'"
}
