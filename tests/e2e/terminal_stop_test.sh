#!/usr/bin/env bash
# Job control as in curses programs. SIGTSTP (at the login and in the menu):
# the shell gets its terminal back as it was found and reports the game
# stopped; after `fg` the game takes the terminal again (the alternate
# screen, the modes it had) and shows exactly the screen it had, a message
# box over it included, and plays on. SIGSTOP from outside, with the modes
# and the screen changed meanwhile: SIGCONT brings raw mode and the screen
# back.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"
if ! command -v python3 >/dev/null 2>&1; then
  echo "SKIP: python3 is not installed (it reads the pane's colours)"
  exit 0
fi

# Until the command succeeds (10 s at most).
wait_for() {
  local until=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$until" ]; do
    eval "$1" && return 0
    sleep 0.1
  done
  fail "never: $2"
}
alt_on() { [ "$(tm display -p '#{alternate_on}')" = 1 ]; }
pane_modes() { stty -F "$(tm display -p '#{pane_tty}')" -a; }
is_raw() { pane_modes | grep -qw -- -icanon && pane_modes | grep -qw -- -echo; }
# The modes as `stty -g` has them, read from outside while the game runs.
modes() { stty -F "$(tm display -p '#{pane_tty}')" -g; }

# The pane as its visible characters, each with the colours it shows in
# (tmux's escape sequences carry the colours from cell to cell and line to
# line, and colour blank cells: only what a player sees is kept, so a blank
# keeps its background, not the foreground it shows nothing in).
cells() {
  tm capture-pane -p -e | python3 -c '
import re, sys
fg, bg, out = "39", "49", []
for line in sys.stdin.read().split("\n"):
    cells = []
    for sgr, ch in re.findall(r"\x1b\[([0-9;]*)m|(.)", line):
        if not ch:
            for p in (sgr or "0").split(";"):
                n = int(p or 0)
                if n == 0: fg, bg = "39", "49"
                elif 30 <= n <= 39 or 90 <= n <= 97: fg = p
                elif 40 <= n <= 49 or 100 <= n <= 107: bg = p
        elif ch != " ":
            cells.append("%s/%s/%s" % (ch, fg, bg))
        elif bg != "49":
            cells.append(" /%s" % bg)
        else:
            cells.append(" ")
    out.append("".join(cells).rstrip())
print("\n".join(out).rstrip())
'
}

# Stops the game with SIGTSTP; the shell notes the status (of the first
# command line or of the `fg` that continued the game) in `$1`, and its
# modes, and prints the line's mark. The terminal must be as it was before
# the game. (The modes are read by the shell's own command: at its prompt,
# its line editor has its own.) The "Stopped" of an earlier stop is still on
# the shell's screen: the mark is what says this one is over.
stop_and_check() {
  noted=$E2E_DIR/$1
  rm -f "$noted" "$E2E_DIR/after"
  kill -TSTP "$(game_pid)"
  wait_mark
  [ -s "$noted" ] && [ -s "$E2E_DIR/after" ] || fail "the shell did not note the stop"
  [ "$(cat "$noted")" = 148 ] || fail "SIGTSTP: the shell saw status $(cat "$noted"), not 148 (stopped)"
  wait_screen "Stopped"
  expect_restored
}

# Continues the game in the foreground; it must show `screen` again.
fg_and_check() {
  type_line "fg; echo \$? > fg-status; stty -g > after"
  wait_for alt_on "the alternate screen is taken again"
  expected=$1
  wait_for '[ "$(cells)" = "$expected" ]' "the screen from before the stop is back, colours and all"
}

start_pane stop
run_game "$qiwen"
wait_screen "初始存档码:00000"
login=$(cells)
login_modes=$(modes)
stop_and_check status
fg_and_check "$login"
wait_for '[ "$(modes)" = "$login_modes" ]' "the login's modes again"
tm send-keys "00000" Enter
wait_screen "是否允许游戏访问您的网络"
tm send-keys "0" Enter
wait_screen "请选择想要游玩的章节:"
menu=$(cells)
wait_for is_raw "raw mode in the menu"
menu_modes=$(modes)

stop_and_check fg-status
fg_and_check "$menu"
wait_for '[ "$(modes)" = "$menu_modes" ]' "the menu's modes again"

# A message box (the control panel's "not built yet"): drawn again over the
# screen after a stop.
tm send-keys C-e
wait_screen "控制台(第1页)"
press 4
wait_screen "该功能暂未实现"
boxed=$(cells)
stop_and_check fg-status
fg_and_check "$boxed"

# Stopped without warning (SIGSTOP): the shell takes the terminal and writes
# on the game's screen; then more lands there and the modes change. `fg`
# continues it (SIGCONT): raw mode and the whole screen, box and all, come
# back.
kill -STOP "$(game_pid)"
wait_screen "Stopped"
tty=$(tm display -p '#{pane_tty}')
printf 'NOT-THE-GAME\n' >"$tty"
wait_screen "NOT-THE-GAME"
wait_for '[ "$(cat "$E2E_DIR/fg-status" 2>/dev/null)" = 147 ]' "the shell saw the game stopped by SIGSTOP"
rm -f "$E2E_DIR/fg-status"
tm send-keys "stty sane; fg; echo \$? > fg-status" Enter
wait_for '[ "$(modes)" = "$menu_modes" ]' "raw mode again after SIGCONT"
wait_for '[ "$(cells)" = "$boxed" ]' "the box is drawn again after SIGCONT"

# The game still plays: Ctrl+C ends it as ever, with its farewell.
tm send-keys C-c
wait_for '[ -s "$E2E_DIR/fg-status" ]' "the game ended"
[ "$(cat "$E2E_DIR/fg-status")" = 130 ] || fail "Ctrl+C after the stops ended with $(cat "$E2E_DIR/fg-status"), not 130"
wait_screen "游戏已结束,当前存档码:00000"
[ "$(tm display -p '#{alternate_on}')" = 0 ] || fail "still in the alternate screen"
[ "$(tm display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
echo "ok"
