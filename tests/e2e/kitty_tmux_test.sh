#!/usr/bin/env bash
# The counterpart of the kitty_*_test.sh scripts: the same build in tmux,
# which answers the device attributes request but not the kitty keyboard
# protocol's query and sends key presses only, never releases. The game
# runs in the emulation of held keys there (docs/terminal.md), read from the
# pane and from every byte the game wrote (tmux pipe-pane):
#  - detection: the query is sent, no flags are pushed, no focus reports;
#  - level 1 at (4, 5), S then D a turn apart: S's press is over when the
#    next wait begins (tmux cannot say whether S is still down), so D moves
#    alone, to (4, 6) — in kitty, S still held gives (5, 6);
#  - S and D arriving together (one write, within 20 ms) are one press
#    with both held: D, then S from the new cell, (5, 6) in one turn (two
#    turns would stop S on the wall and leave the player at (4, 6));
#  - the jet-pack: one tap of W acts at exactly one frame's test, so the
#    flight ends on the floor at distance 11 wherever in frames 0 to 6 the
#    tap falls (lifted once: 3 rows up, then 1 down a frame from row 6 + k
#    to 13); a tap counted at two tests would end it at 15.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"
if ! command -v python3 >/dev/null 2>&1; then
  echo "SKIP: python3 is not installed"
  exit 0
fi
export LC_ALL=C.UTF-8   # ${#s} counts characters

# "row col" of the player in the maze on the pane: the grid starts under the
# hint line and an empty line; a cell is two columns: "墙" or two blanks.
where() {
  local row=0 line before letters
  while IFS= read -r line; do
    if ((row >= 2)) && [[ $line == *我* ]]; then
      before=${line%%我*}
      letters=${before// /}
      echo "$((row - 2)) $(((2 * ${#letters} + ${#before} - ${#letters}) / 2))"
      return
    fi
    ((row += 1))
  done
  echo "- -"
}
expect_at() {
  local at until=$((SECONDS + 5))
  while [ "$SECONDS" -lt "$until" ]; do
    at=$(tm capture-pane -p | where)
    [ "$at" = "$1 $2" ] && return 0
    sleep 0.1
  done
  fail "the player is at ($at), not ($1 $2)"
}

start_pane emulation
tm pipe-pane -O "cat >> '$E2E_DIR/output'"
with_notices "$2"
run_game "$qiwen"
to_menu

written() { LC_ALL=C grep -acF -- "$1" "$E2E_DIR/output"; }
[ "$(written $'\e[?u\e[c')" -ge 1 ] || fail "the game did not ask for the kitty keyboard protocol"
[ "$(written $'\e[>11u')" = 0 ] || fail "the game pushed kitty keyboard flags in tmux"
[ "$(written $'\e[?1004h')" = 0 ] || fail "the game turned on focus reports in tmux"

# --- level 1 ------------------------------------------------------------------
press 1
wait_screen "第一关:初探矩阵(冒险中)"
press 4
wait_screen "你重重摔落" 10
press C-z   # cuts the story; its press ends the wait after it
wait_screen "尝试着使用W,A,S,D控制角色进入大门吧!"
press_each SSSDDDD
expect_at 4 5
press s d
expect_at 4 6
press a
expect_at 4 5
tm send-keys sd
expect_at 5 6
press C-z
wait_screen "请选择想要游玩的章节:"

# --- the jet-pack ---------------------------------------------------------------
press 2
wait_screen "第八关:计算小能手(冒险中)"
press 4
wait_screen "你来到了一个管道中" 10
tm send-keys C-z   # cuts the story; its press starts the flight
# The tap lands in the first frames (any of frames 0 to 6 ends the flight at
# the same place): sent as soon as the first frame has gone out.
until=$((SECONDS + 10))
while [ "$(written '累计里程:')" = 0 ] && [ "$SECONDS" -lt "$until" ]; do sleep 0.02; done
[ "$(written '累计里程:')" != 0 ] || fail "the flight did not start"
tm send-keys w
wait_screen "请选择想要游玩的章节:"
# The frames hold only what changed: the screen is read off the record,
# once the record too has the menu after the flight (it follows the pane by
# a moment: read at once, it may lack the flight's last frames).
size=$(tm display -p '#{pane_height} #{pane_width}')
reader="$2/tests/e2e/screen_record.py"
seen() { python3 "$reader" last "$E2E_DIR/output" $size "$1"; }
until=$((SECONDS + 10))
until [ "$(seen '累计里程:[0-9]*|请选择想要游玩的章节:')" = "请选择想要游玩的章节:" ]; do
  [ "$SECONDS" -lt "$until" ] || fail "the menu after the flight never reached the record"
  sleep 0.1
done
last=$(seen '累计里程:[0-9]*')
[ "$last" = "累计里程:11" ] || fail "one tap of W ended the flight at $last, not at 累计里程:11"

tm send-keys C-c
[ "$(wait_exit)" = 130 ] || fail "Ctrl+C did not end the game with status 130"
expect_restored
# Raw mode sends no line end through output processing: none doubled.
[ "$(LC_ALL=C grep -ac $'\r\r$' "$E2E_DIR/output")" = 0 ] || fail "the game wrote doubled carriage returns"
echo "ok"
