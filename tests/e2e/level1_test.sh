#!/usr/bin/env bash
# Level 1 won on normal by a new player, through the chapter 1 menu: the
# story skipped with Ctrl+Z, to the door, then S and A four times back onto
# it. The save then holds "1a000" (10 coins, progress 1) and the main menu
# counts one level passed.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

start_pane level1
run_game "$qiwen"
to_menu
press 1
wait_screen "第一关:初探矩阵(冒险中)"
press 4
wait_screen "游戏将在3秒后开始"
wait_screen "你重重摔落" 10
# Ctrl+Z cuts the story short and also ends the wait after it.
press C-z
wait_screen "尝试着使用W,A,S,D控制角色进入大门吧!"
# Down column 1, along row 4, down to row 7 and back left to the door.
press_each SSSDDDDDSDDSSAAASAAAA
wait_screen "你没有钥匙打不开门"
press_each SAAAA
wait_screen "恭喜获得:[金币]x10" 20
expect_file userdata.txt 1a000
press x
wait_screen "第二章节:暂未解锁(1/7)"
tm send-keys C-c
wait_exit >/dev/null
expect_restored
echo "ok"
