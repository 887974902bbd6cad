#!/usr/bin/env bash
# Bytes that are no keys reach the game as they do when another program's
# query is answered late, or a crashed program left mouse reporting on: a
# background colour answer (OSC 11), a clipboard answer (OSC 52), an APC and
# a DCS answer, X10 and SGR mouse clicks, a cursor position report. At the
# code prompt they type nothing (the code typed after them logs in); at the
# main menu they do nothing (no save, no chapter, no shop: the 9 typed after
# them opens the achievement list from the menu). The same for an OSC 11
# answer and an SGR mouse report split in transit, their rest 0.2 s and 1 s
# after their start (over ssh), the digits of the tail included.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

hex() { od -An -tx1 -v | tr -s ' \n' ' '; }
# Each as the terminal would send it, in the pane's input.
strays() {
  local s
  for s in $'\e]11;rgb:0000/0000/0000\a' $'\e]52;c;U1NTREREMDAw\e\\' $'\e_Gi=31;OK\e\\' \
    $'\eP1+r736d756c78=1B5B\e\\' $'\e[M !!\e[M#!!' $'\e[<0;12;5M\e[<0;12;5m' $'\e[12;40R'; do
    # shellcheck disable=SC2046
    tm send-keys -H $(printf '%s' "$s" | hex)
  done
}

# Each in two pieces, GAP seconds apart (the gap is the input's own timing).
split_strays() {
  local gap=$1 head tail
  for head in $'\e]11;rgb:00' $'\e[<0;1'; do
    case $head in
      *11*) tail=$'00/0000/0000\e\\' ;;
      *) tail=$'2;5M' ;;
    esac
    # shellcheck disable=SC2046
    tm send-keys -H $(printf '%s' "$head" | hex)
    sleep "$gap"
    # shellcheck disable=SC2046
    tm send-keys -H $(printf '%s' "$tail" | hex)
  done
}

start_pane strays
with_notices "$2"
run_game "$qiwen"
wait_screen "初始存档码:00000"
strays
split_strays 0.2
split_strays 1
tm send-keys "00000" Enter
wait_screen "是否允许游戏访问您的网络"
tm send-keys "0" Enter
wait_screen "请选择想要游玩的章节:"
strays
split_strays 0.2
split_strays 1
tm send-keys 9
wait_screen "成就列表(3)"
[ -e "$E2E_DIR/userdata.txt" ] && fail "the strays saved the game"
tm send-keys C-c
[ "$(wait_exit)" = 130 ] || fail "Ctrl+C did not end the game with 130"
expect_restored
echo "ok"
