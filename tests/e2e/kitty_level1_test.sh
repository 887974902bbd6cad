#!/usr/bin/env bash
# Held keys in level 1, in kitty (a key is held from its press to its
# release), read from kitty's screen and from the record of every screen the
# game drew:
#  - Ctrl+Z pressed and released during the countdown, before the story
#    starts, does not cut it: the whole story is typed. Its press is still
#    waiting in the queue and ends the "press any key" after the story.
#  - Ctrl+Z held while the story types cuts it short (and its press ends
#    the wait after it).
#  - D and S held together move the player in one turn, D first, then S from
#    the new cell: from (4, 5) to (5, 6).
# Arguments: the qiwen executable, the source directory.
. "$2/tests/e2e/kitty_lib.sh" "$@"

story_screen() { k_screens "$1" | awk -v RS='\f' '/你重重摔落/'; }

k_start
k_to_menu
k_press 1
k_wait "第一关:初探矩阵(冒险中)"

# --- Ctrl+Z pressed and released before the story ---------------------------
mark=$(k_mark)
k_press 4
k_wait "游戏将在3秒后开始"
k_ctrl z 150
k_screens "$mark" | grep -qF "你重重摔落" && k_fail "the story began before Ctrl+Z was up"
k_wait "尝试着使用W,A,S,D控制角色进入大门吧!" 20
k_expect_at 1 1
story=$(story_screen "$mark")
grep -qF "殊不知,你将会在这个亿--点都不坑的矩阵里找到一个惊天的秘密......" <<<"$story" ||
  k_fail "the story was cut although Ctrl+Z was up before it began: $story"
grep -qF "按任意键继续游戏" <<<"$story" || k_fail "no \"press any key\" after the story: $story"

# Out of the level (Ctrl+Z held at a turn's tests), back in by the menus.
k_hold_until "请选择想要游玩的章节:" ctrl z
k_press 1
k_wait "第一关:初探矩阵(冒险中)"

# --- Ctrl+Z held while the story types ---------------------------------------
mark=$(k_mark)
k_press 4
k_wait "你重重摔落" 10
# The typewriter tests Ctrl+Z after every byte (30 ms); Ctrl+Z is held until
# the level is drawn.
k_hold_until "尝试着使用W,A,S,D控制角色进入大门吧!" ctrl z
k_expect_at 1 1
story=$(story_screen "$mark")
grep -qF "按任意键继续游戏" <<<"$story" || k_fail "no \"press any key\" after the story: $story"
# The first of its lines ends with "通道中", some 1.6 s of typing after the
# five characters seen before Ctrl+Z went down.
if grep -qF "通道中" <<<"$story"; then k_fail "Ctrl+Z held did not cut the story short: $story"; fi

# --- D and S held together (held_keys_checks.sh) ----------------------------
. "$2/tests/e2e/held_keys_checks.sh"
k_hold_until "请选择想要游玩的章节:" ctrl z
check_d_and_s

k_quit
echo "ok"
