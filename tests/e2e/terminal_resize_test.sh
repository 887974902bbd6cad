#!/usr/bin/env bash
# A new size while the game waits in the main menu: the whole screen is
# drawn again at once (a frame that starts from a blank screen, grey on black), in the new
# size, and the game goes on. The pane shrunk so that tmux itself keeps
# only part of the old screen: the menu's lines must all be there after.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

start_pane resize
tm pipe-pane -O "cat >> '$E2E_DIR/output'"
run_game "$qiwen"
to_menu
sleep 0.3
before=$(wc -c <"$E2E_DIR/output" | tr -d " ")
tm resize-window -x 70 -y 20
whole=$'\e[0;37;40m\e[H\e[J'
until=$((SECONDS + 10))
until tail -c +$((before + 1)) "$E2E_DIR/output" | LC_ALL=C grep -qaF -- "$whole"; do
  [ "$SECONDS" -lt "$until" ] || fail "no whole frame after the resize"
  sleep 0.1
done
wait_screen "请选择想要游玩的章节:"
wait_screen "当前版本:"
press 1
wait_screen "第一关:初探矩阵(冒险中)"
tm send-keys C-c
[ "$(wait_exit)" = 130 ] || fail "Ctrl+C did not end the game with status 130"
expect_restored
echo "ok"
