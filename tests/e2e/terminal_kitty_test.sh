#!/usr/bin/env bash
# The kitty keyboard protocol path, in a real kitty on a virtual X display:
# the game detects the protocol, the code typed at the login arrives as text
# (the flags are popped while a line is read), and Ctrl+C in the menu
# (reported by kitty as CSI 99;5u, not as a byte) ends the game with status
# 130, the terminal's
# modes as found and the kitty keyboard flags popped (the alternate
# screen's flags stack reads 0 again for the next program).
# Arguments: the qiwen executable, the source directory.
set -u
qiwen="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
for tool in Xvfb kitty xdotool python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done

dir=$(mktemp -d)
xvfb_pid="" kitty_pid=""
cleanup() {
  [ -n "$kitty_pid" ] && kill "$kitty_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "---- window:"
  screen
  exit 1
}
screen() { timeout 5 kitty @ --to "unix:$dir/sock" get-text 2>/dev/null; }

# A free display, chosen by the server itself.
exec 3>"$dir/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || { echo "SKIP: Xvfb did not start"; exit 0; }
export DISPLAY=":$(head -1 "$dir/display")"

# What runs in the window: the game between two readings of `stty -g`,
# then a probe of the flags the next full-screen program would find.
cat >"$dir/probe.py" <<'PY'
import os, select, sys, termios, tty
fd = sys.stdin.fileno()
old = termios.tcgetattr(fd)
tty.setraw(fd)
try:
    os.write(1, b"\x1b[?1049h\x1b[?u\x1b[c\x1b[?1049l")
    got = b""
    while not got.endswith(b"c") and select.select([fd], [], [], 3)[0]:
        got += os.read(fd, 100)
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, old)
open(sys.argv[1], "wb").write(got)
PY
cat >"$dir/run.sh" <<SH
#!/usr/bin/env bash
cd '$dir'
echo SHELL-SCREEN-BEFORE
stty -g > before
'$qiwen'
echo \$? > status
stty -g > after
python3 probe.py flags
sleep 60
SH
chmod +x "$dir/run.sh"

LIBGL_ALWAYS_SOFTWARE=1 LANG=C.UTF-8 kitty --config NONE -o allow_remote_control=yes \
  --listen-on "unix:$dir/sock" "$dir/run.sh" >/dev/null 2>&1 &
kitty_pid=$!

wait_screen() {
  local until=$((SECONDS + 15))
  while [ "$SECONDS" -lt "$until" ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the window never showed: $1"
}
wait_screen "新·奇纹迷阵录"
wait_screen "初始存档码:00000"
win=$(xdotool search --pid "$kitty_pid" 2>/dev/null | tail -1)
[ -n "$win" ] || fail "no kitty window"
keys() { xdotool "$@"; }

keys type --window "$win" "00000"
keys key --window "$win" Return
wait_screen "是否允许游戏访问您的网络"
keys type --window "$win" "0"
keys key --window "$win" Return
wait_screen "请选择想要游玩的章节:"

keys keydown --window "$win" ctrl
keys key --window "$win" c
keys keyup --window "$win" ctrl
until=$((SECONDS + 10))
while [ ! -s "$dir/flags" ] && [ "$SECONDS" -lt "$until" ]; do sleep 0.1; done
[ -s "$dir/status" ] || fail "the game did not end"
[ "$(cat "$dir/status")" = 130 ] || fail "Ctrl+C ended the game with status $(cat "$dir/status"), not 130"
cmp -s "$dir/before" "$dir/after" || fail "stty -g differs: $(cat "$dir/before") / $(cat "$dir/after")"
grep -q $'\e\\[?0u' "$dir/flags" || fail "kitty keyboard flags left behind: $(od -c "$dir/flags" | head -2)"
screen | grep -q SHELL-SCREEN-BEFORE || fail "the shell's screen is not back"
echo "ok"
