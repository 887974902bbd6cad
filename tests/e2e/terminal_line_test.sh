#!/usr/bin/env bash
# Typed lines at the prompts, in raw mode through the game's own line
# editor: an arrow key moves the cursor and never enters the line; lines
# typed ahead (in one go, or during a pause) reach the next prompt; Ctrl+C at the
# code prompt ends the game with the farewell and exactly one line break,
# the terminal as it was found; so does a bad code's line.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

# Left (and Home, Up, Delete) at the code prompt, then the code: it logs in.
start_pane editing
run_game "$qiwen"
wait_screen "初始存档码:00000"
tm send-keys Left Home Up DC
tm send-keys -l "0000"
tm send-keys Left
tm send-keys -l "0"
tm send-keys Enter
wait_screen "是否允许游戏访问您的网络"
tm capture-pane -p | grep -qF '^[' && fail "an escape sequence entered the line"
tm send-keys "0" Enter
wait_screen "请选择想要游玩的章节:"
stop_server

# The code and the network answer typed in one go, before the second prompt
# exists: the menu comes without another key.
rm -f "$E2E_DIR/status" "$E2E_DIR/after"
start_pane ahead
run_game "$qiwen"
wait_screen "初始存档码:00000"
tm send-keys "00000" Enter "0" Enter
wait_screen "请选择想要游玩的章节:"
stop_server

# A line typed during the one-second pause after "读入数据错误" answers the
# network question.
rm -f "$E2E_DIR/status" "$E2E_DIR/after"
start_pane pause
run_game "$qiwen"
wait_screen "初始存档码:00000"
tm send-keys "00x00" Enter
wait_screen "读入数据错误"
tm send-keys "0" Enter
wait_screen "请选择想要游玩的章节:"
stop_server

# The line under TEXT on the shell's screen is the one the shell printed
# next, the mark that ends the game's command line (wait_exit has seen it):
# the game left the cursor at the start of the line after TEXT.
expect_one_break() {
  local after
  after=$(tm capture-pane -p | grep -A1 -F "$1" | tail -n +2)
  [ "$after" = "qiwen-mark-$E2E_MARKS" ] ||
    fail "'$1' is not followed by exactly one line break (next line: '$after')"
}

# Ctrl+C at the code prompt, with something typed: status 130, the farewell
# and then the shell's next line right under it.
rm -f "$E2E_DIR/status" "$E2E_DIR/after"
start_pane interrupt
run_game "$qiwen"
wait_screen "初始存档码:00000"
tm send-keys -l "0a"
tm send-keys C-c
status=$(wait_exit)
[ "$status" = 130 ] || fail "Ctrl+C at the code prompt ended with status $status, not 130"
expect_restored
expect_one_break "游戏已结束,当前存档码:00000"
stop_server

# A bad progress character: the error line, status 1, one line break.
rm -f "$E2E_DIR/status" "$E2E_DIR/after"
start_pane badcode
run_game "$qiwen"
wait_screen "初始存档码:00000"
tm send-keys "01000" Enter
status=$(wait_exit)
[ "$status" = 1 ] || fail "a bad code ended with status $status, not 1"
expect_restored
expect_one_break "读入存档码错误,代码:0x01"
echo "ok"
