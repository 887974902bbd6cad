#!/usr/bin/env bash
# Level 4 won on easy: the television watched first (D, D, E), then 1, 1, 3
# stop the walls, and the walk left along row 7 reaches the door. The
# achievement list then shows "成就1:[数学天才!]" in bright green.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

start_pane level4
run_game "$qiwen"
to_menu 0c000
# Easy, in the control panel.
tm send-keys C-e
wait_screen "控制台(第1页)"
press 1
wait_screen "1.简单模式(已选择)"
press B
wait_screen "请选择想要游玩的章节:"
press 1
wait_screen "第四关:两面夹击(冒险中)"
press 7
wait_screen "简单模式"
wait_screen "你发现自己居然回到了自己的房间里" 10
press C-z
wait_screen "刺刺刺刺"
press D D E
wait_screen "恭喜解锁成就:[数学天才!]"
press 1 1 3
wait_screen "慢慢靠近的墙壁似乎停下了......"
press_each AAAAAAAAAA
wait_screen "恭喜获得:[金币]x10" 20
expect_file userdata.txt 1d100
press x
wait_screen "请选择想要游玩的章节:"
press 9
wait_screen "成就列表(3)"
colour_screen | grep -F "成就1:[数学天才!]" | grep -qF $'\e[92m' || fail "the first achievement is not bright green"
press x
wait_screen "请选择想要游玩的章节:"
tm send-keys C-c
wait_exit >/dev/null
expect_restored
echo "ok"
