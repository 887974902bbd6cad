#!/usr/bin/env bash
# Ctrl+C, the player's way to close the game, ends it cleanly both while the
# save code is typed (a typed line, through the game's line editor) and in
# the main menu (a wait for a key): status 130, and the terminal exactly as
# it was found.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

start_pane login
run_game "$qiwen"
wait_screen "奇纹迷阵录"
wait_screen "初始存档码:00000"
tm send-keys C-c
status=$(wait_exit)
[ "$status" = 130 ] || fail "Ctrl+C at the login ended with status $status, not 130"
expect_restored
stop_server

rm -f "$E2E_DIR/status" "$E2E_DIR/after"
start_pane menu
run_game "$qiwen"
to_menu
tm send-keys C-c
status=$(wait_exit)
[ "$status" = 130 ] || fail "Ctrl+C in the menu ended with status $status, not 130"
expect_restored
echo "ok"
