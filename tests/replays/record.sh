#!/usr/bin/env bash
# Records the replays kept here: real plays of the real executable in a tmux
# pane (`qiwen --record`), driven the way a player meets the game. Each play
# waits for what the screen shows before its next key, and checks that it
# reached the end it is named for; the replay test (tests/replay/play_test.cpp)
# then plays every .qwr here back and compares each frame.
#
#   tests/replays/record.sh build/qiwen [NAME...]   (all plays without names)
#   QIWEN_EXE=build-win/qiwen.exe tests/replays/record.sh build/qiwen windows_console_menu
#
# A new version of the game makes the kept replays another version's: record
# them again with this script.
set -u
qiwen=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift
src=$(cd "$(dirname "$0")/../.." && pwd)
. "$src/tests/e2e/terminal_lib.sh"

record_game() { # NAME: the game in the pane, recording into NAME.qwr
  with_notices "$src"
  rm -f "$E2E_DIR/userdata.txt" "$E2E_DIR/status" "$E2E_DIR/after"
  tm send-keys -l "clear; env QIWEN_SITE= '$qiwen' --record '$1.qwr'; echo \$? > status; stty -g > after"
  tm send-keys Enter
}

finish() { # NAME: Ctrl+C at the menu, and the replay kept
  wait_screen "请选择想要游玩的章节:"
  tm send-keys C-c
  wait_exit >/dev/null
  cp "$E2E_DIR/$1.qwr" "$src/tests/replays/$1.qwr"
  echo "recorded $1: $(wc -l <"$src/tests/replays/$1.qwr") lines"
}

# The control panel: difficulty D (1-3), stories off.
panel() {
  tm send-keys C-e
  wait_screen "控制台(第1页)"
  press "$1" D
  wait_screen "控制台(第2页)"
  press 1
  wait_screen "目前状态:不显示剧情"
  press B
  wait_screen "请选择想要游玩的章节:"
}

# Level 1 from the chapter menu with difficulty D, the route ROUTE, ending on
# TEXT; the key after it returns to the menu.
level1() { # NAME D ROUTE TEXT
  start_pane "$1"
  record_game "$1"
  to_menu
  panel "$2"
  press 1
  wait_screen "第一关:初探矩阵(冒险中)"
  press 4
  wait_screen "尝试着使用W,A,S,D控制角色进入大门吧!" 10
  press_each "$3"
  wait_screen "$4" 20
  back_to_menu
  finish "$1"
}

# Presses X (a key no screen takes) until the main menu is back.
back_to_menu() {
  local i
  for i in $(seq 40); do
    tm capture-pane -p | grep -qF "请选择想要游玩的章节:" && return 0
    press x
    sleep 0.35
  done
  fail "the menu did not come back"
}

# A route as the level tests write it (tests/support/maze_test.h): a letter
# or digit is its key, "." a key no level reads (X), "^Z" Ctrl+Z, "(...)"
# keys pressed together, blanks nothing.
route() {
  local r=$1 i=0 c
  while [ $i -lt ${#r} ]; do
    c=${r:i:1}
    [ "$c" = ' ' ] || settle
    case "$c" in
      ' ') ;;
      .) press x ;;
      ^) i=$((i + 1)); press "C-$(echo "${r:i:1}" | tr A-Z a-z)" ;;
      '(')
        local keys=()
        i=$((i + 1))
        while [ "${r:i:1}" != ')' ]; do
          if [ "${r:i:1}" = '^' ]; then i=$((i + 1)); keys+=("C-$(echo "${r:i:1}" | tr A-Z a-z)"); else keys+=("${r:i:1}"); fi
          i=$((i + 1))
        done
        tm send-keys "${keys[@]}"
        sleep 0.15
        ;;
      *) press "$c" ;;
    esac
    i=$((i + 1))
  done
}

# Until the screen stays the same for a moment: a story typed out, or the
# turn drawn, before the next key. Level 7's catch on hard holds its screen
# for two seconds in which no key is read: until the turn after it is drawn.
settle() {
  local last now k
  last=$(tm capture-pane -p)
  for k in $(seq 100); do
    sleep 0.12
    now=$(tm capture-pane -p)
    if [ "$now" = "$last" ]; then
      case "$now" in
        *你被怪物抓住了*) ;;
        *) return 0 ;;
      esac
    fi
    last=$now
  done
}

# Level N won on difficulty D from the save code CODE by ROUTE: the save the
# first win writes then shows progress N.
level() { # NAME N D CODE ROUTE [LINE: typed after the route]
  enter_level "$1" "$2" "$3" "$4"
  route "$5"
  if [ $# -ge 6 ]; then
    settle
    tm send-keys "$6" Enter
  fi
  leave_level "$1" "$2"
}

# Into level N on difficulty D from the save code CODE, recording NAME.qwr,
# up to its first turn.
enter_level() { # NAME N D CODE
  local keys=(4 5 6 7 8 9 0)
  start_pane "$1"
  record_game "$1"
  to_menu "$4"
  panel "$3"
  press 1
  wait_screen "如果想游玩关卡,请按下关卡编号+3对应的数字按键"
  press "${keys[$(($2 - 1))]}"
  wait_screen "游戏将在3秒后开始"
  sleep 3.5
}

# Back to the menu after level N's end, its save checked, the replay kept.
leave_level() { # NAME N
  local progress=0abcdefg
  back_to_menu
  local saved
  saved=$(game_file userdata.txt)
  if [ -n "${LEFT:-}" ]; then
    [ -z "$saved" ] || fail "$1: left with Ctrl+Z, yet the save holds '$saved'"
  else
    [ "${saved:1:1}" = "${progress:$2:1}" ] || fail "$1: the save holds '$saved', not progress $2"
  fi
  finish "$1"
}

# The same, but the level is left with Ctrl+Z: no save is written.
left() { LEFT=1 level "$@"; }

play_level2_easy() { level level2_easy 2 1 0a000 "W. T. D."; }
play_level2_normal() { level level2_normal 2 2 0a000 "SSSSSSSS. T. D."; }
play_level2_hard() { level level2_hard 2 3 0a000 "SSSSSSSS. (KIL)L. S.."; }
play_level3_easy() { level level3_easy 3 1 0b000 "SS. SDDSSDSDDSSAAAASA" 137; }
play_level3_normal() { level level3_normal 3 2 0b000 "DDDDDDDDD DDDSSAAAASSSDSSSAASA" 713; }
play_level4_easy() { level level4_easy 4 1 0c000 "DDE113AAAAAAAAAA"; }
play_level4_normal() { level level4_normal 4 2 0c000 "DDE2AK"; }
play_level4_hard() { level level4_hard 4 3 0c000 "DDWWW"; }
play_level6_easy() { level level6_easy 6 1 0e000 "SSS D SS D SS DDDDDDDDD S ."; }
play_level6_normal() { level level6_normal 6 2 0e000 "DDDD W D DD SS A S ."; }
play_level5_normal() { level level5_normal 5 2 0d000 "SSSSSSS WWDDWWDWDDDWWDDD AAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDDWW"; }
play_level6_hard() { left level6_hard_left 6 3 0e000 "DDDD ^Z"; }
play_level7_easy() { level level7_easy 7 1 0f010 "SSS D (DS) DDD (DS) SS . S D . DD (DS) . SS DDDD W DD SS D (AS) SS DDDD SSSSSSS DDD ^W"; }
play_level5_easy() { level level5_easy 5 1 0d000 "SSSSSSS WWDDWWDWDDDWWDDD AAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDDWW"; }
play_level5_hard() { level level5_hard 5 3 0d000 "DDDDDDSSDSDDS WWDWDWDDDSDWDDDSDDSDDSDDSDDWDW"; }
# Level 3 on hard, as a player finds its code: the D presses at (1, 3)
# counted until the wall at (1, 4) gives way (the second digit: the screen
# stays the same while it holds), the flowers visited for the number the hint
# line then shows (the third), and the code 1, count, flowers typed at the
# monster. Both digits are random: the recording's seed fixes them.
play_level3_hard() {
  enter_level level3_hard 3 3 0b000
  route "DD"
  local n2=0 before after
  while [ $n2 -lt 9 ]; do
    settle
    before=$(tm capture-pane -p)
    press D
    n2=$((n2 + 1))
    settle
    after=$(tm capture-pane -p)
    [ "$after" = "$before" ] || break
  done
  [ "$after" != "$before" ] || fail "level3_hard: the wall at (1, 4) did not open in 9 presses"
  route "DDD SS AAAA SS DDD S DDDD"
  settle
  local n1
  n1=$(tm capture-pane -p | sed -n 's/.*你在地上发现了\([1-9]\)朵小花.*/\1/p' | head -1)
  [ -n "$n1" ] || fail "level3_hard: the flowers' hint did not show"
  route "AAAA W AAA S D SSS AA S A"
  settle
  tm send-keys "1$n2$n1" Enter
  echo "level3_hard: the code is 1$n2$n1"
  leave_level level3_hard 3
}

play_level7_hard() { level level7_hard 7 3 0f010 "SSS D (DS) DDD (DS) SS . S D . DD (DS) . SS DDDD W DD SS D (AS) SS DDDD SSSSSSS DDD ^W"; }
play_level7_normal() { level level7_normal 7 2 0f010 "SSS D (DS) DDD (DS) SS . S D . DD (DS) . SS DDDD W DD SS D (AS) SS DDDD SSSSSSS DDD ^W"; }

# Legs of level 1's routes (tests/level1_test.cpp).
to_door=SSSDDDDDSDDSSAAASAAAA
door_to_key1=DDDDWDDDWWWWWW
thrown_to_key1=DDDWWWWWW
key1_to_key2=SSSSSSAAAWAAAA
key2_to_door=DDDDSSAAAA
key2_to_key3=DDDDSDDDWWWWWWAAAAAA
key3_to_door=DDDDDDSSSSSSAAASAAAA

play_level1_easy() { level1 level1_easy 1 "$to_door$door_to_key1$key1_to_key2$key2_to_key3$key3_to_door" "通关失败"; }
play_level1_normal() { level1 level1_normal 2 "${to_door}SAAAA" "恭喜获得:[金币]x10"; }
play_level1_hard() { level1 level1_hard 3 "$to_door$thrown_to_key1$key1_to_key2$key2_to_door" "通关失败"; }
play_level1_easy_won() { level1 level1_easy_won 1 "$to_door$door_to_key1$key1_to_key2$key2_to_door" "恭喜获得:[金币]x10"; }
play_level1_hard_won() { level1 level1_hard_won 3 "${to_door}SAAAA" "恭喜获得:[金币]x10"; }

# The shop: 60 coins buy the gun; the save after it.
play_shop() {
  start_pane shop
  record_game shop
  to_menu 60000
  press S
  wait_screen "剩余金币:60"
  press 1
  wait_screen "你成功买下了商品[能量弹枪]!"
  press B
  wait_screen "请选择想要游玩的章节:"
  press 0
  wait_screen "修改已生效:00010"
  finish shop
}

# The jet-pack: chapter 1 passed, the flight started with S and no W: the
# player sinks to the floor.
play_jetpack() {
  start_pane jetpack
  record_game jetpack
  to_menu 0g000
  panel 2
  press 2
  wait_screen "如果想游玩关卡,请按下关卡编号-4对应的数字按键"
  press 4
  wait_screen "累计里程:0" 15
  press S
  finish jetpack
}

# The jet-pack with W tapped during the flight: lifts between the sinks.
play_jetpack_lifts() {
  start_pane jetpack_lifts
  record_game jetpack_lifts
  to_menu 0g000
  panel 2
  press 2
  wait_screen "如果想游玩关卡,请按下关卡编号-4对应的数字按键"
  press 4
  wait_screen "累计里程:0" 15
  press S
  local k
  for k in 1 2 3 4 5 6; do
    tm send-keys W
    sleep 0.35
  done
  finish jetpack_lifts
}

# A game in the Windows console (wine in the pane; QIWEN_EXE names the
# cross-built qiwen.exe): the login, the achievement list opened and closed,
# Ctrl+C. Not among the plays recorded without names.
play_windows_console_menu() {
  [ -n "${QIWEN_EXE:-}" ] || fail "windows_console_menu: set QIWEN_EXE to the cross-built qiwen.exe"
  local exe k
  exe=$(cd "$(dirname "$QIWEN_EXE")" && pwd)/$(basename "$QIWEN_EXE")
  start_pane windows_console_menu
  rm -f "$E2E_DIR/status"
  tm send-keys -l "clear; env WINEPREFIX='$E2E_DIR/wine' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' QIWEN_SITE= wine '$exe' --record windows_console_menu.qwr; echo \$? > status; echo x > after"
  tm send-keys Enter
  for k in $(seq 450); do  # a fresh wine prefix starts slowly
    tm capture-pane -p | grep -qF "初始存档码:00000" && break
    sleep 0.2
  done
  to_menu
  press 9
  wait_screen "成就列表"
  press x
  finish windows_console_menu
}

names=("$@")
[ ${#names[@]} -gt 0 ] || names=(level1_easy level1_easy_won level1_normal level1_hard level1_hard_won level2_easy level2_normal level2_hard level3_easy level3_normal level3_hard level4_easy level4_normal level4_hard
  level5_easy level5_normal level5_hard level6_easy level6_normal level6_hard level7_easy level7_normal level7_hard shop jetpack jetpack_lifts)
for n in "${names[@]}"; do "play_$n"; done
