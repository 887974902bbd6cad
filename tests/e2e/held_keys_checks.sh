# The held-key checks, the same in every terminal with exact keys (sourced
# by the tests, after the terminal's library; they use keys_lib.sh's
# helpers), each from the main menu back to it:
#   check_d_and_s        level 1: at (4, 5) S held (a turn where the wall
#                        stops it), then D: one turn, D then S, to (5, 6)
#   check_w_in_flight    the jet-pack: W held at the tests of a few frames
#                        partway, every frame against the rule (3 rows up
#                        while held, else 1 down), to the floor
# Both time their key events against the game's own waits (the game
# stopped with SIGSTOP in a wait, the event in its input before it goes on),
# so nothing depends on the machine's speed. docs/held-keys.md says why.

# Into level 1's maze, the story cut short by Ctrl+Z held until the maze is
# drawn.
to_level1_maze() {
  k_press 1
  k_wait "第一关:初探矩阵(冒险中)"
  k_press 4
  k_wait "你重重摔落" 10
  k_hold_until "尝试着使用W,A,S,D控制角色进入大门吧!" ctrl z
  k_expect_at 1 1
}

check_d_and_s() {
  local mark trail
  to_level1_maze
  # Down column 1 to row 4, along row 4 to column 5: one press a turn.
  k_press_each SSSDDDD
  k_wait_at 4 5
  # The key tests follow the press that ends a wait within microseconds, so
  # both keys must be down before that press. S goes down at a turn of its
  # own (the wall below stops it); with S still held, D's press ends the
  # next wait: D moves first, to (4, 6), then S from there, to (5, 6). Held
  # keys forgotten at the next wait would leave the player at (4, 6). Each
  # key goes down once the turn before is drawn: no timing involved.
  mark=$(k_mark)
  k_turn keydown s
  k_turn keydown d
  k_up d
  k_up s
  k_wait_at 5 6
  trail=$(k_trail "$mark" | tr '\n' ' ')
  [ "$trail" = "4 5 5 6 " ] || k_fail "the player was drawn at: $trail (not (4 5) then (5 6))"
  # Out of the level: Ctrl+Z held at a turn's tests.
  k_hold_until "请选择想要游玩的章节:" ctrl z
}

# The rule: the first frame (distance 0) shows the player in row 6; at each
# frame's test W held lifts him 3 rows, otherwise he sinks 1, and he moves
# one column on; the frame that shows him on the ceiling (row 0) or the
# floor (row 13) is the last.
predict_flight() { # W held at the tests of frames $1 to $2
  local d=0 row=6
  while :; do
    echo "$d $row"
    ((row == 0 || row == 13)) && return
    if ((d >= $1 && d <= $2)); then ((row = row > 3 ? row - 3 : 0)); else ((row += 1)); fi
    ((d += 1))
  done
}

check_w_in_flight() {
  local mark stops f g got want
  mark=$(k_mark)
  k_press 2
  k_wait "第八关:计算小能手(冒险中)"
  k_press 4
  k_wait "游戏将在3秒后开始"
  # Ctrl+Z pressed with the game stopped in the typewriter's sleep cuts the
  # story, and its press ends the first frame's wait; from the cut on the
  # flight runs only while the watch that holds W is ready. W goes down in
  # the wait after frame 4 or so and comes up in the wait after frame 7.
  k_wait "你来到了一个管道中" 10
  k_stop
  k_deliver keydown ctrl
  k_deliver keydown z
  k_hold_in_flight w 4 7 z ctrl
  k_wait "请选择想要游玩的章节:" 5
  # The frame before each stop ("|"): W was held at the tests after the
  # first up to the second.
  stops=$(k_flight "$mark" | awk '$1 == "|" { if (d != "") printf "%s ", d; next } { d = $1 }')
  read -r f g _ <<<"$stops"
  [ -n "${g:-}" ] || k_fail "the game was not stopped twice in the flight: $(k_flight "$mark" | tr '\n' ' ')"
  got=$(k_flight "$mark" | grep -v -F '|')
  want=$(predict_flight $((f + 1)) "$g")
  [ "$got" = "$want" ] ||
    k_fail "frames (distance row) were: $(echo $got), not as the rule has it: $(echo $want)"
  # It rose while W was held, and fell once it was released.
  [ "$g" -gt "$f" ] || k_fail "W was held at no frame's test ($f, $g)"
  echo "flight: W held at frames $((f + 1)) to $g, ended at (distance row) ${got##*$'\n'}"
}
