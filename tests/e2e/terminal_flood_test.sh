#!/usr/bin/env bash
# Floods of input: a paste of 200 000 Chinese characters in the menu and at
# the code prompt is taken in (the key queue and the line keep their bounds)
# and a Ctrl+C after it still ends the game; an endless stream of key bytes
# cannot hold the game in its key tests: level 1's intro goes on to the maze.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

paste_file="$E2E_DIR/paste.txt"
for _ in $(seq 100); do printf '中文字%.0s' $(seq 667); done >"$paste_file"

for where in menu prompt; do
  rm -f "$E2E_DIR/status" "$E2E_DIR/after"
  start_pane "paste-$where"
  run_game "$qiwen"
  if [ "$where" = menu ]; then to_menu; else wait_screen "初始存档码:00000"; fi
  tm load-buffer "$paste_file"
  tm paste-buffer -d
  tm send-keys C-c
  status=$(wait_exit)
  [ "$status" = 130 ] || fail "Ctrl+C after a paste ($where) ended with status $status, not 130"
  expect_restored
  stop_server
done

# `yes` piped into the pane: the typewriter's key tests and the waits keep
# reading what comes only for a bounded time, so the story reaches its end.
rm -f "$E2E_DIR/status" "$E2E_DIR/after"
start_pane stream
run_game "$qiwen"
to_menu
press 1
wait_screen "第一关:初探矩阵(冒险中)"
press 4
wait_screen "游戏将在3秒后开始"
tm pipe-pane -I "yes x | tr -d '\n'"
until=$((SECONDS + 90))
until tm capture-pane -p | grep -qF "墙门"; do
  [ "$SECONDS" -lt "$until" ] || fail "an endless stream of keys held the game in the intro"
  sleep 0.2
done
tm pipe-pane
echo "ok"
