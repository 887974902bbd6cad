#!/usr/bin/env bash
# The game in foot (the kitty keyboard protocol) under a headless sway,
# keys from wtype: the game detects the protocol, pushes its flags and turns
# on focus reports; Ctrl+Z held while level 1's story types cuts it; D and S
# held together move in one turn; W held in the jet-pack rises and released
# falls, every frame against the rule (W down and up each in a wait the
# game is stopped in); Ctrl+C ends the game with status
# 130, the terminal restored and the flags popped. A key stays held only
# within one wtype command here (foot_lib.sh), so the keys held together
# are one command started while the game is stopped in its wait.
# Arguments: the qiwen executable, the source directory.
. "$2/tests/e2e/foot_lib.sh" "$@"
. "$2/tests/e2e/held_keys_checks.sh"

k_start
k_to_menu
LC_ALL=C grep -aqF $'\e[>27u' "$K_DUMP" || k_fail "the game did not push the kitty keyboard flags"
LC_ALL=C grep -aqF $'\e[?1004h' "$K_DUMP" || k_fail "the game did not turn on focus reports"

# --- level 1: the story cut, D and S together ---------------------------------
k_press 1
k_wait "第一关:初探矩阵(冒险中)"
k_press 4
k_wait "你重重摔落" 10
k_ctrl z 300
k_wait "尝试着使用W,A,S,D控制角色进入大门吧!" 10
k_expect_at 1 1
k_press_each SSSDDDD
k_wait_at 4 5
# S down at a turn of its own (the wall below stops it), D down 500 ms
# later with S still held: D moves, then S from the new cell.
mark=$(k_mark)
k_stop
k_wtype_into_stopped s -P s -s 500 -P d -s 300 -p d -p s
k_wait_at 5 6
trail=$(k_trail "$mark" | tr '\n' ' ')
[ "$trail" = "4 5 5 6 " ] || k_fail "the player was drawn at: $trail (not (4 5) then (5 6))"
k_ctrl z 300
k_wait "请选择想要游玩的章节:"

# --- the jet-pack: W held over a few frames -----------------------------------
mark=$(k_mark)
k_press 2
k_wait "第八关:计算小能手(冒险中)"
k_press 4
# Ctrl+Z pressed with the game stopped in the typewriter's sleep cuts the
# story, and its press ends the first frame's wait; W goes down in the wait
# after frame 3 or so and comes up in the wait after frame 6 (foot_lib.sh).
k_wait "你来到了一个管道中" 10
k_stop
k_flight_w 3 6
k_wait "请选择想要游玩的章节:" 10
# The frame before each stop ("|"): W was held at the tests after the
# first up to the second.
stops=$(k_flight "$mark" | awk '$1 == "|" { if (d != "") printf "%s ", d; next } { d = $1 }')
read -r f g _ <<<"$stops"
[ -n "${g:-}" ] || k_fail "the game was not stopped twice in the flight: $(k_flight "$mark" | tr '\n' ' ')"
got=$(k_flight "$mark" | grep -v -F '|')
want=$(predict_flight $((f + 1)) "$g")
[ "$got" = "$want" ] || k_fail "frames (distance row) were: $(echo $got), not as the rule has it: $(echo $want)"
[ "${got##* }" = 13 ] || k_fail "the player did not fall to the floor after W: $(echo $got)"
echo "flight: W held at frames $((f + 1)) to $g, ended at (distance row) ${got##*$'\n'}"

k_quit
echo "ok"
