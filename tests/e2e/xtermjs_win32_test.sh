#!/usr/bin/env bash
# The game in xterm.js 6.1 with win32-input-mode on offer (vtExtensions.
# win32InputMode) and no kitty protocol, real keydown and keyup in headless
# Chromium: xterm.js answers DECRQM about the mode (reset, can be set), the
# game sets it and every key comes as a Windows key record, down and up;
# the code typed at the login arrives as the records' characters; D and S
# held together move in one turn; W held in the jet-pack rises and released
# falls; a job-control stop resets the mode and going on sets it again;
# Ctrl+C (records, not a byte) ends the game with status 130, the terminal
# restored and the mode reset.
# Arguments: the qiwen executable, the source directory.
X_MODE=win32
. "$2/tests/e2e/xtermjs_lib.sh" "$@"
. "$2/tests/e2e/held_keys_checks.sh"

k_start
k_to_menu
LC_ALL=C grep -aqF $'\e[?9001h' "$K_DUMP" || k_fail "the game did not set win32-input-mode"
LC_ALL=C grep -aqF $'\e[>27u' "$K_DUMP" && k_fail "kitty flags pushed where the terminal has no kitty protocol"
check_d_and_s
check_w_in_flight
# A job-control stop resets the mode with the rest of the terminal, and
# going on sets it again: the keys are records still.
mark=$(k_mark)
kill -TSTP "$(cat "$K_DIR/pid")"
k_wait_written $'\e[?9001l' "$mark"
kill -CONT "$(cat "$K_DIR/pid")"
k_wait_written $'\e[?9001h' "$mark"
k_press 9
k_wait "成就列表(3)"
k_press b
k_wait "请选择想要游玩的章节:"
k_quit
echo "ok"
