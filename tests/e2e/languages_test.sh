#!/usr/bin/env bash
# One play in each language, as a player meets it in tmux: the login, the
# main menu, chapter 1 and level 1 won on normal (the story cut short, the
# shortcut back onto the door), each screen read in the language chosen:
#   繁體 by the locale (LANG=zh_TW.UTF-8), English by --lang (recorded, and
#   the recording played back frame for frame under QIWEN_LANG=zh-Hant), 繁體 on a Big5
#   terminal (luit -encoding Big5, LANG=zh_TW.Big5, where the maze's 墙
#   shows as 牆), and 简体 by QIWEN_LANG over an English locale.
# The save code is the same in each. The texts are the catalogues' own
# (tools/po/lookup.py), so a review of a translation needs no change here.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
src=$2
. "$src/tests/e2e/terminal_lib.sh"

exe="$(cd "$(dirname "$qiwen")" && pwd)/$(basename "$qiwen")"
# The screen's text of an original in catalogue $1 ("" for 简体).
say() {
  if [ -z "$1" ]; then printf '%s' "$2"; else python3 "$src/tools/po/lookup.py" "$src/po/$1.po" "$2" || fail "no $1 text for $2"; fi
}

# $1: catalogue ("" for 简体); $2: how the game is started in the pane; $3:
# the wall as the maze shows it.
play() {
  local po=$1 how=$2 wall=${3:-墙}
  start_pane "lang${po:-hans}"
  rm -f "$E2E_DIR/userdata.txt" "$E2E_DIR/status" "$E2E_DIR/before" "$E2E_DIR/after"
  type_line "clear; echo SHELL-SCREEN-BEFORE; stty -g > before; $how; echo \$? > status; stty -g > after"
  wait_screen "$(say "$po" "请输入读档码")"
  tm send-keys "00000" Enter
  wait_screen "$(say "$po" "是否允许游戏访问您的网络")"
  tm send-keys "0" Enter
  wait_screen "$(say "$po" "请选择想要游玩的章节")"
  press 1
  press 4
  wait_screen "$(say "$po" "游戏将在3秒后开始")"
  wait_screen "$(say "$po" "你重重摔落")" 10
  press C-z
  wait_screen "$(say "$po" "尝试着使用W,A,S,D控制角色进入大门吧!")"
  wait_screen "$wall"
  press_each SSSDDDDDSDDSSAAASAAAA
  wait_screen "$(say "$po" "你没有钥匙打不开门")"
  press_each SAAAA
  wait_screen "$(say "$po" "恭喜获得:[金币]x")10" 20
  expect_file userdata.txt 1a000
  press x
  wait_screen "$(say "$po" "请选择想要游玩的章节")"
  tm send-keys C-c
  wait_exit >/dev/null
  expect_restored
}

play zh_Hant "env LANG=zh_TW.UTF-8 LC_ALL= '$exe'"
play en "'$exe' --lang en --record game.qwr"
# The recording plays back in English whatever chooses another language now:
# to its end, every frame as recorded (a frame drawn in another language
# would stop the playback with status 4).
grep -q '^lang en$' "$E2E_DIR/game.qwr" || fail "the replay does not note its language: $(head -5 "$E2E_DIR/game.qwr")"
start_pane langreplay
rm -f "$E2E_DIR/status" "$E2E_DIR/before" "$E2E_DIR/after"
tm send-keys -l "clear; echo SHELL-SCREEN-BEFORE; stty -g > before; env QIWEN_LANG=zh-Hant '$exe' --replay game.qwr --speed 4; echo \$? > status; stty -g > after"
tm send-keys Enter
until [ -s "$E2E_DIR/status" ]; do sleep 0.1; done
status=$(cat "$E2E_DIR/status")
[ "$status" = 0 ] || fail "the English replay played in 繁體's place ended with status $status, not 0"
# The same file without its language line plays in the original's 简体: its
# first frame already differs.
grep -v '^lang ' "$E2E_DIR/game.qwr" > "$E2E_DIR/unmarked.qwr"
rm -f "$E2E_DIR/status"
tm send-keys -l "clear; '$exe' --replay unmarked.qwr --speed 4; echo \$? > status"
tm send-keys Enter
until [ -s "$E2E_DIR/status" ]; do sleep 0.1; done
status=$(cat "$E2E_DIR/status")
[ "$status" = 4 ] || fail "an English replay played in 简体 ended with status $status, not 4"
play "" "env QIWEN_LANG=zh-Hans LANG=en_US.UTF-8 '$exe'"
if command -v luit >/dev/null; then
  # luit turns the game's Big5 into the pane's UTF-8 and back.
  play zh_Hant "luit -encoding Big5 -- env LANG=zh_TW.Big5 LC_ALL=zh_TW.Big5 '$exe'" 牆
else
  echo "luit missing: the Big5 terminal is not tried" >&2
fi
echo "ok"
