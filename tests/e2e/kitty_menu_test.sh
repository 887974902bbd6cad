#!/usr/bin/env bash
# A key that ends a wait, in kitty: the main menu tests its keys in order
# after its wait, and a screen opened by one of them returns to the rest.
# The achievement list (9) is closed by a press of 1:
#  - 1 still held at the menu's tests after the list: the chapter 1 menu
#    opens;
#  - 1 pressed and released before those tests: it opens too, the press
#    that ended the wait is held at the tests after it (a tap);
# and at the main menu a 0 ms tap (`xdotool key 2`, its press and release
# in one read) opens the chapter 2 menu.
#
# The second case cannot be made by timing the release: the press that ends
# the list's wait is followed by the menu's tests within microseconds, long
# before any key comes up. A release comes before the tests only when the
# game was not reading as the key went down and up, busy or not scheduled.
# The test stops the game (SIGSTOP) in the list's wait for the tap, until
# both events wait in its input; going on, it reads them together, the
# list's wait takes the press, and 1 is up at the tests.
# Arguments: the qiwen executable, the source directory.
. "$2/tests/e2e/kitty_lib.sh" "$@"

k_start
k_to_menu

# --- closed with 1 held ------------------------------------------------------
k_press 9
k_wait "成就列表(3)"
k_hold_until "开始冒险吧!" 1
k_screen | grep -qF "第一关:初探矩阵(冒险中)" || k_fail "the chapter 1 menu is not on kitty's screen"
k_press b
k_wait "请选择想要游玩的章节:"

# --- 1 pressed and released before the tests ---------------------------------
k_press 9
k_wait "成就列表(3)"
k_stop
k_deliver keydown 1
k_deliver keyup 1
k_cont
k_wait "开始冒险吧!"
k_press b
k_wait "请选择想要游玩的章节:"

# --- a 0 ms tap at the main menu ---------------------------------------------
k_event
xdotool key --window "$K_WIN" --delay 0 2
k_wait "第八关:计算小能手(冒险中)"
k_press b
k_wait "请选择想要游玩的章节:"
k_screen | grep -qF "请选择想要游玩的章节:" || k_fail "the main menu is not on kitty's screen"

k_quit
echo "ok"
