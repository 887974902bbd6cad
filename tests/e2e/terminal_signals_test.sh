#!/usr/bin/env bash
# Every signal whose default action ends a program, sent from outside while
# the game has the terminal (waiting for a key in the menu, reading a typed
# line at the login; raw mode at both):
# the game dies of that signal (status 128 + n) and the terminal is exactly
# as it was found. SIGPIPE and SIGXFSZ do not end the game (a write that
# fails says so instead): it plays on and ends by Ctrl+C as usual.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

# Signal, and where the game is when it arrives.
cases=(
  HUP:menu INT:menu QUIT:menu ILL:menu TRAP:menu ABRT:menu BUS:menu FPE:menu USR1:menu SEGV:menu
  USR2:menu ALRM:menu TERM:menu STKFLT:menu XCPU:menu VTALRM:menu PROF:menu IO:menu PWR:menu
  SYS:menu RTMIN:menu RTMAX:menu
  TERM:login HUP:login USR1:login ALRM:login XCPU:login
)

# The game under a plain sh that notes its status: an interactive bash would
# drop the rest of its command line when its child dies of SIGINT.
cat >"$E2E_DIR/run.sh" <<'SH'
stty -g > before
sh -c 'echo $$ > pid; exec "$0"' "$1"
echo $? > status
stty -g > after
SH
run_noted() {
  local exe
  exe="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  rm -f "$E2E_DIR/status" "$E2E_DIR/after" "$E2E_DIR/pid"
  type_line "clear; echo SHELL-SCREEN-BEFORE; sh run.sh '$exe'"
}

start_pane signals
tm send-keys "ulimit -c 0" Enter  # the crash signals need not leave core files
for c in "${cases[@]}"; do
  sig=${c%%:*} where=${c##*:}
  n=$(kill -l "$sig" 2>/dev/null) || continue  # not a signal on this system
  [ "$sig" = IO ] && [ "$(uname)" != Linux ] && continue  # ignored by default elsewhere
  run_noted "$qiwen"
  if [ "$where" = menu ]; then to_menu; else wait_screen "初始存档码:00000"; fi
  kill -"$sig" "$(game_pid)"
  status=$(wait_exit)
  [ "$status" = $((128 + n)) ] || fail "SIG$sig ($where) ended the game with status $status, not $((128 + n))"
  expect_restored
done

run_noted "$qiwen"
to_menu
kill -PIPE "$(game_pid)"
kill -XFSZ "$(game_pid)"
wait_screen "请选择想要游玩的章节:"
tm send-keys C-c
status=$(wait_exit)
[ "$status" = 130 ] || fail "after SIGPIPE and SIGXFSZ, Ctrl+C ended the game with status $status, not 130"
expect_restored
echo "ok"
