#!/usr/bin/env bash
# A job-control stop and `fg` in kitty: SIGTSTP pops the keyboard flags
# on the alternate screen and leaves it; SIGCONT enters it again and only
# then pushes the flags again (kitty keeps a flags stack per screen, so a
# push before the screen is entered would be lost with it). The keys are
# exact after it: D and S held together in level 1 move in one turn, and
# Ctrl+C restores the terminal with the flags popped.
# The game runs under the shell's job control (K_JOBS): the stop is real (the
# shell notes it) and the shell's `fg` continues it.
# Arguments: the qiwen executable, the source directory.
K_JOBS=1
. "$2/tests/e2e/kitty_lib.sh" "$@"
. "$2/tests/e2e/held_keys_checks.sh"

k_start
k_to_menu
mark=$(k_mark)
kill -TSTP "$(cat "$K_DIR/pid")"
k_wait_written $'\e[<u\e[?1049l\e[?1049h\e[>27u' "$mark"
[ "$(cat "$K_DIR/stops" 2>/dev/null)" = stopped ] || k_fail "the game was not stopped (once)"
k_wait "请选择想要游玩的章节:"
check_d_and_s
k_quit
echo "ok"
