#!/usr/bin/env bash
# The shop for real: a code that carries 60 coins buys the gun, the shop
# shows 0 coins left and the gun's title in bright cyan, and the save then
# holds "00010": no coins, the gun owned.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

start_pane shop
run_game "$qiwen"
to_menu 60000
press S
wait_screen "剩余金币:60"
press 1
wait_screen "你成功买下了商品[能量弹枪]!"
wait_screen "剩余金币:0"
# Bright cyan is SGR 96; tmux writes it just before the title.
colour_screen | grep -F "商品1:[能量弹枪]" | grep -qF $'\e[96m' || fail "the gun's title is not bright cyan"
press B
wait_screen "请选择想要游玩的章节:"
press 0
wait_screen "修改已生效:00010"
expect_file userdata.txt 00010
tm send-keys C-c
wait_exit >/dev/null
expect_restored
echo "ok"
