#!/usr/bin/env bash
# A new size while the game waits in the main menu: the whole screen is
# drawn again at once (a frame that starts from a blank screen, grey on black), in the new
# size, and the game goes on. The pane shrunk so that tmux itself keeps
# only part of the old screen: the menu's lines must all be there after.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

# Until the record of the pane's output holds BYTES after its first FROM
# bytes.
wait_recorded() {
  local until=$((SECONDS + 10))
  until tail -c +$(($2 + 1)) "$E2E_DIR/output" | LC_ALL=C grep -qaF -- "$1"; do
    [ "$SECONDS" -lt "$until" ] || fail "$3"
    sleep 0.1
  done
}

start_pane resize
tm pipe-pane -O "cat >> '$E2E_DIR/output'"
run_game "$qiwen"
to_menu
# The menu's frame in the record up to its last lines (the record follows
# the screen by a moment), so the whole frame looked for next is the
# resize's and not the menu's own.
wait_recorded "温馨提示:存档码输错了怎么办?" 0 "the menu never reached the record"
before=$(wc -c <"$E2E_DIR/output" | tr -d " ")
tm resize-window -x 70 -y 20
wait_recorded $'\e[0;37;40m\e[H\e[J' "$before" "no whole frame after the resize"
wait_screen "请选择想要游玩的章节:"
wait_screen "当前版本:"
press 1
wait_screen "第一关:初探矩阵(冒险中)"
tm send-keys C-c
[ "$(wait_exit)" = 130 ] || fail "Ctrl+C did not end the game with status 130"
expect_restored
echo "ok"
