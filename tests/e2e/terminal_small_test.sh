#!/usr/bin/env bash
# A terminal smaller than the screen: the main menu in a pane of 80 x 12 is
# never drawn cut; one line says what it needs, a key the menu ignores
# changes nothing, and the pane made larger (resize-window) brings the whole
# menu at once, without a key. A key the menu acts on still acts while the
# line shows: 1 opens chapter 1's menu, which says what it needs in turn.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"
if ! command -v python3 >/dev/null 2>&1; then
  echo "SKIP: python3 is not installed (it sees the game read a key)"
  exit 0
fi

start_pane small
run_game "$qiwen"
wait_screen "初始存档码:00000"
tm resize-window -x 80 -y 12
tm send-keys "00000" Enter
wait_screen "是否允许游戏访问您的网络"
tm send-keys "0" Enter
wait_screen "终端窗口太小"
tm capture-pane -p | grep -qF "请选择想要游玩的章节" && fail "the menu was drawn cut"
tm send-keys "x"
# The key went in (the game has read it) before the pane grows.
until=$((SECONDS + 10))
while [ -n "$(tm display -p '#{pane_pid}')" ] && [ "$(python3 -c "
import fcntl, struct, sys, termios
fd = open('/proc/$(game_pid)/fd/0', 'rb')
print(struct.unpack('i', fcntl.ioctl(fd, termios.FIONREAD, b'\0\0\0\0'))[0])" 2>/dev/null || echo 0)" != 0 ]; do
  [ "$SECONDS" -lt "$until" ] || fail "the game never read the key"
  sleep 0.05
done
tm resize-window -x 100 -y 30
wait_screen "请选择想要游玩的章节:"
wait_screen "当前版本:"
tm capture-pane -p | grep -qF "终端窗口太小" && fail "the line stayed"
tm capture-pane -p | grep -qF "第一关" && fail "a key the menu ignores opened something"
tm resize-window -x 80 -y 12
wait_screen "这个画面需要 47 列 x 15 行"
press 1
wait_screen "这个画面需要 65 列 x 15 行"
tm resize-window -x 100 -y 30
wait_screen "第一关:初探矩阵(冒险中)"
tm send-keys C-c
[ "$(wait_exit)" = 130 ] || fail "Ctrl+C did not end the game with status 130"
expect_restored
echo "ok"
