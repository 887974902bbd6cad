#!/usr/bin/env bash
# The jet-pack in kitty, where W is held from its press to its release. Three
# flights, each checked frame by frame against the rule (below):
#  1. W held from the key that starts the flight: two lifts put the player
#     into the ceiling, the flight ends at distance 2;
#  2. no W at all: he sinks to the floor, the flight ends at distance 7;
#  3. W held over three frames partway: up 3 rows at each of those frames,
#     down 1 at every other, the floor at distance 19.
#
# Reading the frames: every frame is drawn and then waits 100 ms, but the
# last one (the player on a wall) is followed by no wait: the game writes it
# out when it clears the screen for the main menu, and the menu follows at
# once, so kitty may never show it, however often its screen is read. The
# record of what the game wrote (kitty's --dump-bytes) has every frame,
# that one too: the last "累计里程:" in it is where the flight ended.
#
# Timing W: the flight runs on its own clock, and each frame's W test comes
# just before the frame is written out. To hold W from one given test to
# another whatever the machine's speed, the test stops the game in the wait
# after a frame it has seen (the record then shows the last frame written
# before the stop), makes the key event, lets it reach the game's input and
# lets the game go on: the next test sees it. So W goes down after frame f
# and comes up after frame g, and is held at the tests of frames f + 1 to g
# (f = 4 and g = 7 unless the machine lags a frame behind).
# Arguments: the qiwen executable, the source directory.
. "$2/tests/e2e/kitty_lib.sh" "$@"

# The flight's rule, predict_flight (the same for every terminal with exact
# keys): held_keys_checks.sh. (The pillars start at distance 86.)
. "$2/tests/e2e/held_keys_checks.sh"

to_flight() {
  k_press 2
  k_wait "第八关:计算小能手(冒险中)"
  k_press 4
  k_wait "游戏将在3秒后开始"
}

expect_flight() { # MARK, then the frames W was held at
  local got want
  got=$(k_flight "$1" | grep -v -F '|')
  want=$(predict_flight "$2" "$3")
  [ "$got" = "$want" ] ||
    k_fail "frames (distance row) were: $(echo $got), not as the rule has it: $(echo $want)"
  ended+=" ${got##*$'\n'}"
}
ended=""

k_start
k_to_menu

# --- 1. W held from the start ------------------------------------------------
mark=$(k_mark)
to_flight
# The story is typed whole, then the first frame waits for a key.
k_wait "累计里程:0" 15
k_key_wait
[ "$(k_flight "$mark")" = "0 6" ] || k_fail "the first frame did not wait: $(k_flight "$mark")"
k_expect_at 6 2
k_hold_until "请选择想要游玩的章节:" w
expect_flight "$mark" 0 999

# --- 2. no W -----------------------------------------------------------------
# Ctrl+Z (held until the first frame is drawn) cuts the story short, and its
# press ends the first frame's wait.
skip_story() {
  k_wait "你来到了一个管道中" 10
  k_hold_until "累计里程:0" ctrl z
}
mark=$(k_mark)
to_flight
skip_story
k_wait "请选择想要游玩的章节:" 5
expect_flight "$mark" -1 -1

# --- 3. W held from frame 5 to frame 7 ---------------------------------------
mark=$(k_mark)
to_flight
# The story skipped as before, but with Ctrl+Z pressed while the game is
# stopped in the typewriter's sleep: from the cut on, the flight runs only
# while the watch that holds W is ready. Ctrl+Z come up as W goes down (the
# flight tests neither).
k_wait "你来到了一个管道中" 10
k_stop
k_deliver keydown ctrl
k_deliver keydown z
k_hold_in_flight w 4 7 z ctrl
k_wait "请选择想要游玩的章节:" 5
# The frame before each stop ("|") in the flight: W was held at the tests
# after the first up to the second.
stops=$(k_flight "$mark" | awk '$1 == "|" { if (d != "") printf "%s ", d; next } { d = $1 }')
read -r f g _ <<<"$stops"
[ -n "${g:-}" ] || k_fail "the game was not stopped twice in the flight: $(k_flight "$mark" | tr '\n' ' ')"
expect_flight "$mark" $((f + 1)) "$g"

k_quit
echo "ok: the flights ended at (distance row)$ended"
