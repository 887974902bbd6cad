# Shared pieces of the end-to-end tests: the real qiwen in a real terminal
# (tmux), driven by keys and read back from the pane.
#
#   source "$(dirname "$0")/lib.sh" "$@"     # $1 qiwen, $2 source dir
#   e2e_start                                # game running in a fresh dir
#   e2e_wait "初始存档码:00000"               # polls the pane (UTF-8)
#   e2e_keys 00000 Enter
#   e2e_stop
set -u

QIWEN=${1:?path of qiwen}
SRC=${2:?source dir}
if ! command -v tmux >/dev/null; then
  echo "tmux is not installed: skipping $(basename "$0")"
  exit 0
fi

E2E_DIR=$(mktemp -d)
E2E_SOCK="$E2E_DIR/tmux.sock"
E2E_SESSION=qiwen
E2E_FAILED=0

e2e_tmux() { tmux -S "$E2E_SOCK" "$@"; }

e2e_cleanup() {
  e2e_tmux kill-server 2>/dev/null
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# Starts the game in its own working directory (with the notice files) in a
# detached 100 x 40 tmux session whose shell is bash, so the shell's own
# screen and terminal modes can be compared before and after.
e2e_start() {
  mkdir -p "$E2E_DIR/play"
  cp -r "$SRC/strings" "$E2E_DIR/play/" 2>/dev/null
  e2e_tmux -f /dev/null new-session -d -s "$E2E_SESSION" -x 100 -y 40 \
    "cd '$E2E_DIR/play' && env -i PATH=/usr/bin:/bin HOME='$E2E_DIR' TERM=xterm-256color LANG=C.UTF-8 QIWEN_SITE='${QIWEN_SITE:-}' bash --norc --noprofile"
  e2e_tmux set-option -t "$E2E_SESSION" remain-on-exit on >/dev/null
  e2e_shell "PS1='$ '"
  e2e_shell "stty -g > '$E2E_DIR/stty.before'"
  e2e_shell "'$QIWEN' $*; echo \"exit=\$?\" > '$E2E_DIR/status'"
}

# Types a shell command line (only while the game is not running).
e2e_shell() { e2e_tmux send-keys -t "$E2E_SESSION" -l "$1"; e2e_tmux send-keys -t "$E2E_SESSION" Enter; sleep 0.2; }

# Keys as tmux names them (Enter, C-z, ...) or literal text with -l.
e2e_keys() { e2e_tmux send-keys -t "$E2E_SESSION" "$@"; }
e2e_text() { e2e_tmux send-keys -t "$E2E_SESSION" -l "$1"; }

e2e_pane() { e2e_tmux capture-pane -p -t "$E2E_SESSION" "$@"; }

# Waits (up to $2 seconds, default 10) for the pane to show $1.
e2e_wait() {
  local want=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if e2e_pane | grep -qF -- "$want"; then return 0; fi
    sleep 0.05
  done
  echo "FAIL: the screen never showed: $want"
  echo "---- screen:"; e2e_pane
  E2E_FAILED=1
  return 1
}

# Waits until the game has ended and prints its exit status line.
e2e_status() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ -s "$E2E_DIR/status" ] && { cat "$E2E_DIR/status"; return 0; }
    sleep 0.05
  done
  echo "FAIL: the game did not end"; E2E_FAILED=1; return 1
}

# After the game ended: the terminal's modes must read as before.
e2e_check_terminal() {
  e2e_shell "stty -g > '$E2E_DIR/stty.after'"
  sleep 0.3
  if ! cmp -s "$E2E_DIR/stty.before" "$E2E_DIR/stty.after"; then
    echo "FAIL: terminal modes differ after the game"; E2E_FAILED=1
  fi
  if [ "$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{alternate_on}')" != 0 ]; then
    echo "FAIL: still in the alternate screen"; E2E_FAILED=1
  fi
  if [ "$(e2e_tmux display-message -p -t "$E2E_SESSION" '#{cursor_flag}')" != 1 ]; then
    echo "FAIL: the cursor is still hidden"; E2E_FAILED=1
  fi
}

e2e_file() { cat "$E2E_DIR/play/$1" 2>/dev/null; }

e2e_expect_eq() {
  if [ "$1" != "$2" ]; then echo "FAIL: $3: got '$1', want '$2'"; E2E_FAILED=1; fi
}

e2e_done() {
  if [ "$E2E_FAILED" != 0 ]; then echo "$(basename "$0"): FAILED"; exit 1; fi
  echo "$(basename "$0"): ok"
}
