#!/usr/bin/env bash
# xterm.js 6.1 with both its keyboard extensions on (kittyKeyboard and
# win32InputMode): the kitty protocol takes precedence, win32-input-mode is
# never set; the keys are exact (a 1 still held when the achievement list
# closes opens the chapter 1 menu at the main menu's tests); Ctrl+C ends the
# game with status 130, the terminal restored and the flags popped.
# Arguments: the qiwen executable, the source directory.
X_MODE=both
. "$2/tests/e2e/xtermjs_lib.sh" "$@"

k_start
k_to_menu
LC_ALL=C grep -aqF $'\e[>27u' "$K_DUMP" || k_fail "the game did not push the kitty keyboard flags"
LC_ALL=C grep -aqF $'\e[?9001h' "$K_DUMP" && k_fail "win32-input-mode set although the kitty protocol is there"
k_press 9
k_wait "成就列表(3)"
k_hold_until "开始冒险吧!" 1
k_press b
k_wait "请选择想要游玩的章节:"
k_quit
echo "ok"
