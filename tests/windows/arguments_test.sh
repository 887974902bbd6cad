#!/usr/bin/env bash
# The command line of qiwen.exe as a Windows player meets it: each text
# (--help, --version, an unknown argument, an option without its value,
# --speed alone, input that is no console) read off the wine console's
# screen in a tmux pane, in Chinese as written, with its exit status; and
# --help into a full file exits non-zero with the reason on the console.
# Arguments: qiwen.exe. Needs wine and tmux; WINEPREFIX as the caller set it.
set -euo pipefail
exe=$1
sock="qiwen-args-$$"
tmp=$(mktemp -d)
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  tmux -L "$sock" capture-pane -p -t args >&2 2>/dev/null || true
  exit 1
}

tmux -L "$sock" new-session -d -s args -x 120 -y 60 "cd '$tmp' && exec bash --norc"
pane() { tmux -L "$sock" capture-pane -p -J -S -200 -t args; }

run=0
# ARGS... : qiwen.exe with them in the pane, its exit status into $status.
# Each run clears the pane and reports under its own number, so neither the
# last run's report nor the typed command line (which may wrap anywhere:
# printf puts the report together) can be taken for this one's. (Not in a
# $(...): the count would be lost with the subshell.)
run_exe() {
  run=$((run + 1))
  tmux -L "$sock" send-keys -t args "clear; tmux -L '$sock' clear-history -t args; wine '$exe' $*; printf 'qiwen-%s-%s:%s\\n' exit $run \$?" Enter
  local deadline=$((SECONDS + 60))
  until pane | grep -q "^qiwen-exit-$run:[0-9]*$"; do
    [ $SECONDS -lt $deadline ] || fail "qiwen.exe $* did not end"
    sleep 0.2
  done
  status=$(pane | sed -n "s/^qiwen-exit-$run:\([0-9]*\)$/\1/p")
}
# STATUS TEXT ARGS...: qiwen.exe ARGS ends with STATUS and the console shows TEXT.
expect() {
  local want=$1 text=$2
  shift 2
  run_exe "$@"
  [ "$status" = "$want" ] || fail "qiwen.exe $*: status $status, not $want"
  pane | grep -qF -- "$text" || fail "qiwen.exe $*: the console does not show \"$text\""
  # (An abort also ends with 3 there: the runtime's words tell it apart.)
  ! pane | grep -qF "terminate called" || fail "qiwen.exe $*: crashed"
}

expect 0 "新·奇纹迷阵录 v1.1-pre1" --version
expect 0 "用法: qiwen [-h | --help | --version | --record 文件" --help
expect 0 "按键 (Keys):" --help
expect 2 "未知参数: --nope (unknown argument)" --nope
expect 2 "--record 需要一个文件名 (--record needs a file name)" --record
expect 2 "--replay 需要一个文件名 (--replay needs a file name)" --replay
expect 2 "--speed 只用于 --replay (--speed goes with --replay)" --speed 2
expect 2 "回放速度应在0.1到100之间 (--speed takes a number from 0.1 to 100)" --replay x.qwr --speed 0
# Input that is no console: told in the game's language, status 3.
expect 3 "qiwen: 请在控制台窗口中运行本游戏 (the game needs a console window)" "</dev/null"
expect 3 "qiwen: the game needs a console window" --lang en "</dev/null"
if [ -w /dev/full ]; then
  run_exe --help ">/dev/full"
  [ "$status" != 0 ] || fail "qiwen.exe --help into a full file exited 0"
  pane | grep -qF "无法写入标准输出 (cannot write the standard output)" || fail "--help into a full file: no reason shown"
fi
echo "ok"
