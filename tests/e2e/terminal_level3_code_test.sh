#!/usr/bin/env bash
# Level 3 won on normal with the code typed at the exit: an empty Enter
# first (the prompt keeps waiting, as a number read skips blank lines),
# then 137. Maze keys pressed after the last move (while the prompt's story
# is typed) reach neither the code's line nor the wait after it. Each of
# these is shown by what the game does next, never by waiting a while:
# had the empty line been read as a code, the level would have failed and
# the right code found no prompt; had a stray key ended the wait after the
# win, the 1 below would open chapter 1 and the 9 then find no main menu.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

start_pane level3
tm pipe-pane -O "cat >> '$E2E_DIR/output'"
run_game "$qiwen"
to_menu 0b000
press 1
wait_screen "第三关:我的密码!(冒险中)"
press 6
wait_screen "游戏将在3秒后开始"
wait_screen "你" 10
# Ctrl+Z cuts the intro short and also ends the wait after it.
press C-z
wait_screen "你在起点处发现一张纸条"
# Along row 1: at (1, 3) the count starts and seven more D open (1, 4);
# then round to the exit at (10, 1).
press_each DDDDDDDDDDDDSSAAAASSSDSSSAASA
tm send-keys -l "DS"
wait_screen "请输入密码!" 20
# The line is read once its prompt is typed out: the cursor shows then.
until=$((SECONDS + 10))
until [ "$(tm display -p '#{cursor_flag}')" = 1 ]; do
  [ "$SECONDS" -lt "$until" ] || fail "the code prompt never showed the cursor"
  sleep 0.05
done
tm send-keys Enter
tm send-keys -l "137"
tm send-keys Enter
wait_screen "石头上突然出现一条裂痕" 20
wait_screen "恭喜获得:[金币]x10" 20
wait_screen "按任意键返回首页"
LC_ALL=C grep -qF "密码错误" "$E2E_DIR/output" && fail "an empty line was read as a wrong code"
press 1
wait_screen "请选择想要游玩的章节:"
press 9
wait_screen "成就列表(3)"
expect_file userdata.txt 1c000
tm send-keys C-c
wait_exit >/dev/null
expect_restored
echo "ok"
