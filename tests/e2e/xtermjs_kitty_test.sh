#!/usr/bin/env bash
# The game in xterm.js 6.1 with its kitty keyboard protocol on
# (vtExtensions.kittyKeyboard), real keydown and keyup in headless Chromium:
# the game detects the protocol and pushes its flags; D and S held together
# move in one turn; W held in the jet-pack rises and released falls; Ctrl+C
# ends the game with status 130, the terminal restored and the flags popped.
# Arguments: the qiwen executable, the source directory.
X_MODE=kitty
. "$2/tests/e2e/xtermjs_lib.sh" "$@"
. "$2/tests/e2e/held_keys_checks.sh"

k_start
k_to_menu
LC_ALL=C grep -aqF $'\e[>27u' "$K_DUMP" || k_fail "the game did not push the kitty keyboard flags"
LC_ALL=C grep -aqF $'\e[?9001h' "$K_DUMP" && k_fail "win32-input-mode set beside the kitty protocol"
check_d_and_s
check_w_in_flight
k_quit
echo "ok"
