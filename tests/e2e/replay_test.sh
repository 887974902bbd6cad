#!/usr/bin/env bash
# Replays for real in tmux (a terminal that reports presses only):
#  1. --record: the login, the save key, then Ctrl+C (status 130, the
#     terminal restored): the replay holds the session up to there, the raw
#     keys among it;
#  2. --replay of it: the same screens without a key, to its end (status 0,
#     the terminal restored), and no save written;
#  3. --replay of a game recorded in the Windows console (exact keys: every
#     release reported) plays to its end here, where only presses come;
#  4. Ctrl+C in the middle of a playback ends it and restores the terminal;
#  5. a file that is no replay: one line naming its line, status 2; so is
#     a speed out of its range;
#  6. recording onto a full disk (/dev/full) and under a file-size limit of
#     1 KiB: the failed write is told once, naming the file and the reason,
#     and the game plays on to a save; what fitted under the limit plays
#     back to its last whole event (status 0).
# Arguments: the qiwen executable, the source directory.
qiwen=$1
src=$2
. "$src/tests/e2e/terminal_lib.sh"
exe="$(cd "$(dirname "$qiwen")" && pwd)/$(basename "$qiwen")"

run_with() { # ARGS...: the game with arguments, noting stty -g before and after
  rm -f "$E2E_DIR/status" "$E2E_DIR/after"
  type_line "clear; echo SHELL-SCREEN-BEFORE; stty -g > before; env QIWEN_SITE= '$exe' $*; echo \$? > status; stty -g > after"
}

start_pane record
run_with --record game.qwr
to_menu
press 0
wait_screen "修改已生效:00000"
tm send-keys C-c
status=$(wait_exit)
[ "$status" = 130 ] || fail "Ctrl+C while recording ended with status $status, not 130"
expect_restored
grep -q '^qiwen-replay 1$' "$E2E_DIR/game.qwr" || fail "no replay header: $(head -3 "$E2E_DIR/game.qwr")"
grep -q ' L =00000$' "$E2E_DIR/game.qwr" || fail "the typed code is not in the replay"
grep -q '^input presses$' "$E2E_DIR/game.qwr" || fail "the header does not say the keys came as presses only: $(head -5 "$E2E_DIR/game.qwr")"
# The raw input as it came, to read: the presses of 0 and their characters
# (tmux sends presses only: no release, no "x"), and the Ctrl+C that ended it.
grep -q ' K d 48 -$' "$E2E_DIR/game.qwr" || fail "no press of 0 in the replay"
grep -q ' C =0$' "$E2E_DIR/game.qwr" || fail "no character 0 in the replay"
[ "$(tail -1 "$E2E_DIR/game.qwr" | cut -d' ' -f2-)" = "K d 67 c" ] || fail "the replay does not end with the Ctrl+C: $(tail -1 "$E2E_DIR/game.qwr")"
stop_server

rm -f "$E2E_DIR/userdata.txt"
start_pane replay
run_with --replay game.qwr --speed 2
wait_screen "请选择想要游玩的章节:"
wait_screen "修改已生效:00000"
status=$(wait_exit)
[ "$status" = 0 ] || fail "the playback ended with status $status, not 0"
expect_restored
wait_screen "回放结束 (the replay is over)"
[ ! -e "$E2E_DIR/userdata.txt" ] || fail "the playback wrote a save"
stop_server

start_pane windows
grep -q '^input exact$' "$src/tests/replays/windows_console_menu.qwr" || fail "the Windows console's replay is not one of exact keys"
grep -q ' K u 57 -$' "$src/tests/replays/windows_console_menu.qwr" || fail "the Windows console's replay holds no release of the 9"
run_with --replay "'$src/tests/replays/windows_console_menu.qwr'"
wait_screen "成就列表"
status=$(wait_exit)
[ "$status" = 0 ] || fail "the Windows console's replay ended with status $status, not 0"
wait_screen "回放结束 (the replay is over)"
stop_server

start_pane stop
with_notices "$src"
run_with --replay "'$src/tests/replays/level1_easy.qwr'"
wait_screen "尝试着使用W,A,S,D控制角色进入大门吧!"
tm send-keys C-c
status=$(wait_exit)
[ "$status" = 130 ] || fail "Ctrl+C in a playback ended with status $status, not 130"
expect_restored
stop_server

printf 'GIF89a\n' > "$E2E_DIR/junk.qwr"
start_pane junk
run_with --replay junk.qwr
status=$(wait_exit)
[ "$status" = 2 ] || fail "a file that is no replay ended with status $status, not 2"
wait_screen "无法回放 (cannot replay) junk.qwr: line 1: not a qiwen replay"
run_with --replay game.qwr --speed 0
status=$(wait_exit)
[ "$status" = 2 ] || fail "--speed 0 ended with status $status, not 2"
wait_screen "(--speed takes a number from 0.1 to 100)"
stop_server

# A failed write: told in a box over the screen, closed with a key; then
# the game goes on as if nothing had been recorded.
told() { # NAME REASON
  wait_screen "无法写入回放文件 $1: $2"
  tm send-keys x
  local until=$((SECONDS + 10))
  while tm capture-pane -p | grep -qF "无法写入回放文件"; do
    [ "$SECONDS" -lt "$until" ] || fail "the box of the failed write stays"
    sleep 0.1
  done
}
plays_on() { # NAME: from the main menu to a save, then Ctrl+C
  press 9
  wait_screen "按任意键返回首页"
  press x 0
  wait_screen "修改已生效:00000"
  tm send-keys C-c
  status=$(wait_exit)
  [ "$status" = 130 ] || fail "recording into $1: Ctrl+C ended with status $status, not 130"
  expect_restored
}

if [ -w /dev/full ]; then
  rm -f "$E2E_DIR/userdata.txt"
  start_pane full
  run_with --record /dev/full
  told /dev/full "No space left on device"  # the header already
  to_menu
  plays_on /dev/full
  [ "$(game_file userdata.txt)" = 00000 ] || fail "the game did not play on to the save"
  stop_server
fi

rm -f "$E2E_DIR/limited.qwr"
start_pane limit
rm -f "$E2E_DIR/status" "$E2E_DIR/after"
# (bash counts the limit in KiB.)
type_line "clear; echo SHELL-SCREEN-BEFORE; stty -g > before; bash -c 'ulimit -f 1; exec env QIWEN_SITE= \"\$0\" --record limited.qwr' '$exe'; echo \$? > status; stty -g > after"
to_menu
# Through the achievement list and back until the limit is reached. Each
# key goes once the screen of the key before (or the box) shows: a key sent
# while the box is still on its way would close it unseen.
for i in $(seq 40); do
  if [ $((i % 2)) = 1 ]; then press 9; next="成就列表(3)"; else press x; next="请选择想要游玩的章节:"; fi
  until=$((SECONDS + 10))
  until screen=$(tm capture-pane -p) && grep -qF -e "$next" -e "无法写入回放文件" <<<"$screen"; do
    [ "$SECONDS" -lt "$until" ] || fail "the screen never showed: $next"
    sleep 0.1
  done
  grep -qF "无法写入回放文件" <<<"$screen" && break
done
told limited.qwr "File too large"
# Back in the main menu, whichever screen the box came over.
tm capture-pane -p | grep -qF "按任意键返回首页" && press x
wait_screen "请选择想要游玩的章节:"
plays_on limited.qwr
size=$(wc -c < "$E2E_DIR/limited.qwr")
[ "$size" -le 1024 ] || fail "the replay grew past the limit: $size bytes"
run_with --replay limited.qwr --speed 100
status=$(wait_exit)
[ "$status" = 0 ] || fail "the replay cut by the limit ended with status $status, not 0"
wait_screen "回放结束"
echo "ok"
