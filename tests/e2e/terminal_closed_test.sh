#!/usr/bin/env bash
# The terminal closed under the game (its tmux server killed: the pane's
# terminal hangs up) ends the game, wherever it is: in the main menu, in a
# level's turn and at a prompt reading a line. A game that kept running
# with no terminal would spin on a dead input for good.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

# Until the game's process is gone; fails after 10 s (a game that ends on
# the hang-up ends at once, one that does not never ends: the slack is for a
# loaded machine, where a sanitizer's build takes a while to exit).
expect_gone() {
  local pid until=$((SECONDS + 10))
  pid=$(game_pid)
  # A zombie has ended too (its parent, the pane's shell, died with it).
  while kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" | cut -c1)" != Z ]; do
    if [ "$SECONDS" -ge "$until" ]; then
      kill -KILL "$pid" 2>/dev/null
      echo "FAIL: the game kept running after its terminal closed ($1)"
      exit 1
    fi
    sleep 0.05
  done
}

for where in menu level prompt; do
  rm -f "$E2E_DIR/pid"
  start_pane "closed-$where"
  with_notices "$2"
  run_game "$qiwen"
  case $where in
    menu) to_menu ;;
    level)
      to_menu
      press 1
      wait_screen "第一关:初探矩阵(冒险中)"
      press 4
      wait_screen "你重重摔落"
      press C-z
      wait_screen "尝试着使用W,A,S,D控制角色进入大门吧!"
      ;;
    prompt)
      wait_screen "初始存档码:00000"
      tm send-keys -l "000"
      ;;
  esac
  [ -s "$E2E_DIR/pid" ] || fail "no pid of the game"
  stop_server
  expect_gone "$where"
done
echo "ok"
