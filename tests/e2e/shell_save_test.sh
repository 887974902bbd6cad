#!/usr/bin/env bash
# A new player: the fresh code, no network, the main menu, 0 saves the code
# into userdata.txt and shows it. Then a code with a bad progress character
# ends the game with status 1, the error line left on the shell's screen and
# the terminal as found.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

start_pane save
with_notices "$2"
run_game "$qiwen"
to_menu
wait_screen "第二章节:暂未解锁(0/7)"
press 0
wait_screen "./file/userdata.txt修改已生效:00000"
expect_file userdata.txt 00000
tm send-keys C-c
wait_exit >/dev/null
expect_restored
stop_server

rm -f "$E2E_DIR/status" "$E2E_DIR/after"
start_pane bad
run_game "$qiwen"
wait_screen "初始存档码:00000"
tm send-keys "0h000" Enter
status=$(wait_exit)
[ "$status" = 1 ] || fail "a bad code ended with status $status, not 1"
expect_restored
tm capture-pane -p | grep -qF "读入存档码错误,代码:0x01" || fail "the error line is not on the shell's screen"
echo "ok"
