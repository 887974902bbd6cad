#!/usr/bin/env bash
# SIGTERM in the main menu (raw mode, hidden cursor, alternate screen): the
# game dies of the signal and the terminal is exactly as it was found.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

start_pane term
run_game "$qiwen"
wait_screen "奇纹迷阵录"
to_menu
kill -TERM "$(game_pid)"
status=$(wait_exit)
[ "$status" = 143 ] || fail "SIGTERM ended the game with status $status, not 143 (128 + SIGTERM)"
expect_restored
echo "ok"
