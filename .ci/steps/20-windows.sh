#!/usr/bin/env bash
# Windows: cross-builds qiwen.exe and the tests with mingw-w64, checks that
# qiwen.exe needs no DLL beyond Windows' own, runs game_tests.exe and
# native_tests.exe under wine, reads the command line's texts off a wine
# console (tests/windows/arguments_test.sh), and plays a short session of qiwen.exe in a
# wine console inside tmux: the login, the main menu, the save key (the
# saved file must hold exactly the code, no line break, no carriage return),
# and Ctrl+C. Then packs the zip a Windows player unpacks (CPack: qiwen.exe,
# strings/ and README.md side by side) and plays its qiwen.exe from another
# directory: the notice board shows the notices that came in the zip. Between
# the two, a short play in each other language (繁體, English).
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD

. .ci/lib.sh

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v wine >/dev/null || need+=(wine)
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || need+=(wine64)
[ -e /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v tmux >/dev/null || need+=(tmux)
ci_install windows "${need[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
build=$src/build-win

echo "windows: cross-build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQIWEN_BENCH=OFF -DQIWEN_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs"

echo "windows: qiwen.exe needs only the DLLs every Windows has"
ci_windows_dlls "$build/qiwen.exe"

# A wine of its own: a fresh prefix in a temporary directory, no debug
# chatter, no offer to install Mono or Gecko.
tmp=$(mktemp -d)
sock="qiwen-win-$$"
export WINEPREFIX=$tmp/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
wine wineboot --init >/dev/null 2>&1 || true
wineserver -w || true

echo "windows: game_tests.exe under wine"
(cd "$src" && wine "$build/game_tests.exe" --gtest_brief=1)
echo "windows: native_tests.exe under wine"
(cd "$src" && wine "$build/native_tests.exe" --gtest_brief=1)

echo "windows: the command line's texts on the wine console"
bash "$src/tests/windows/arguments_test.sh" "$build/qiwen.exe"

# --- The smoke run ------------------------------------------------------------
# qiwen.exe needs a console: wine gives it one on the terminal it runs in,
# here a tmux pane (wineconsole would need a display).
echo "windows: qiwen.exe in a wine console"
work=$tmp/play
mkdir -p "$work"
tmux -L "$sock" new-session -d -s play -x 120 -y 40 \
  "cd '$work' && env WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LANG=C.UTF-8 \
   wine '$build/qiwen.exe'; echo \"qiwen-exit:\$?\"; sleep 600"
# The server stays when its session is killed for the next: a session
# started while the server is on its way out may reach it and fail ("server
# exited unexpectedly").
tmux -L "$sock" set -s exit-empty off
pane() { tmux -L "$sock" capture-pane -p -t play; }
# Waits until the pane shows $1; gives up after $2 seconds.
wait_for() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    grep -qF -- "$1" <<<"$(pane)" && return 0
    sleep 0.2
  done
  echo "windows: gave up waiting for \"$1\"; the screen:" >&2
  pane >&2
  return 1
}
keys() { tmux -L "$sock" send-keys -t play "$@"; }
ended() { grep -q "qiwen-exit:" <<<"$(pane)"; }

deadline=$((SECONDS + 90))  # the first start in a fresh prefix is slow
until grep -qF "请输入读档码" <<<"$(pane)" || ended; do
  if [ $SECONDS -ge $deadline ]; then
    echo "windows: qiwen.exe showed neither the login nor an end; the screen:" >&2
    pane >&2
    exit 1
  fi
  sleep 0.2
done

if ! grep -qF "请输入读档码" <<<"$(pane)"; then
  echo "windows: qiwen.exe ended before its login screen:" >&2
  pane >&2
  exit 1
fi

# The code shown for a fresh game, with 30 coins and three levels passed.
fresh=$(pane | sed -n 's/.*初始存档码:\([0-9A-Za-z]\{5\}\).*/\1/p' | head -1)
[ -n "$fresh" ] || { echo "windows: no fresh-game code on the login screen" >&2; pane >&2; exit 1; }
code="3c${fresh:2:2}0"
keys "$code" Enter
wait_for "是否允许游戏访问您的网络" 20
keys 0 Enter
wait_for "请选择想要游玩的章节" 20
wait_for "第二章节:暂未解锁(3/7)" 5
keys 0
wait_for "修改已生效:$code" 20
saved=$(od -An -c "$work/userdata.txt" | tr -s ' ')
if ! printf '%s' "$code" | cmp -s - "$work/userdata.txt"; then
  echo "windows: userdata.txt holds [$saved], not exactly $code" >&2
  exit 1
fi
echo "  userdata.txt holds exactly $code:$saved"
# Ctrl+C ends the game cleanly, its farewell naming the current code, with
# the status Ctrl+C ends the game with on every platform (130).
wait_for "请选择想要游玩的章节" 20
keys C-c
wait_for "qiwen-exit:130" 20
grep -qF "$code" <<<"$(grep -v "修改已生效" <<<"$(pane)")" || { echo "windows: no farewell with the code after Ctrl+C:" >&2; pane >&2; exit 1; }

# --- Each language ---------------------------------------------------------------
# 繁體 and English in the same console (code page 936 holds every 繁體
# character of GBK; English is ASCII), read off the console's screen: the
# login, the main menu, the notice board (a language's own notices where the
# build has them), Ctrl+C and its farewell.
for lang in zh-Hant en; do
  po=po/${lang/-/_}.po
  say() { python3 "$src/tools/po/lookup.py" "$src/$po" "$1"; }
  echo "windows: qiwen.exe --lang $lang"
  tmux -L "$sock" kill-session -t play 2>/dev/null || true
  tmux -L "$sock" new-session -d -s play -x 120 -y 40 \
    "cd '$work' && stty susp undef && env WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LANG=C.UTF-8 \
     wine '$build/qiwen.exe' --lang $lang; echo \"qiwen-exit:\$?\"; sleep 600"
  wait_for "$(say "请输入读档码")" 60
  keys 00000 Enter
  wait_for "$(say "是否允许游戏访问您的网络")" 20
  keys 0 Enter
  wait_for "$(say "请选择想要游玩的章节")" 20
  notices=$build/strings/${lang/-/_}/notice1.nvx
  [ -f "$notices" ] || notices=$build/strings/notice1.nvx
  keys C-z
  wait_for "$(head -n1 "$notices" | iconv -f GBK -t UTF-8 | tr -d '\r')" 20
  keys B
  wait_for "$(say "请选择想要游玩的章节")" 20
  keys C-c
  wait_for "qiwen-exit:130" 20
  wait_for "$(say "游戏已结束,当前存档码:")" 5
done

# --- The zip --------------------------------------------------------------------
echo "windows: the zip"
rm -f "$build"/qiwen-*.zip
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(ls "$build"/qiwen-*-win64.zip)
mkdir -p "$tmp/unpacked" "$tmp/elsewhere"
(cd "$tmp/unpacked" && cmake -E tar xf "$zip")
top=$(ls -d "$tmp"/unpacked/qiwen-*)
for f in qiwen.exe strings/notice1.nvx strings/notice2.nvx README.md; do
  [ -f "$top/$f" ] || { echo "windows: the zip lacks $f" >&2; exit 1; }
done
echo "  $(basename "$zip"): $(cd "$top" && find . -type f | sort | tr '\n' ' ')"
title=$(head -n1 "$top/strings/notice1.nvx" | iconv -f GBK -t UTF-8 | tr -d '\r')
tmux -L "$sock" kill-session -t play 2>/dev/null || true
# wine leaves the terminal's signal keys on: the terminal would turn Ctrl+Z
# into a stop signal that wine ignores, and the game would never see it
# (a real Windows console hands it over as a key).
tmux -L "$sock" new-session -d -s play -x 120 -y 40 \
  "cd '$tmp/elsewhere' && stty susp undef && env WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' LANG=C.UTF-8 \
   wine '$top/qiwen.exe'; echo \"qiwen-exit:\$?\"; sleep 600"
wait_for "请输入读档码" 90
keys 00000 Enter
wait_for "是否允许游戏访问您的网络" 20
keys 0 Enter
wait_for "请选择想要游玩的章节" 20
keys C-z
wait_for "$title" 20
echo "  the notice board shows \"$title\" from the zip's strings/, run from another directory"
keys B
wait_for "请选择想要游玩的章节" 20
keys C-c
wait_for "qiwen-exit:130" 20
echo "windows: all green"
