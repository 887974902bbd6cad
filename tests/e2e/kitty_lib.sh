# Shared pieces of the end-to-end tests in kitty: the real qiwen in a
# terminal that reports key presses and releases, on a virtual X display,
# with real key-down and key-up events from xdotool.
#
#   source "$(dirname "$0")/kitty_lib.sh" "$@"   # $1 qiwen, $2 source dir
#   k_start                                      # game running in kitty
#   k_wait "初始存档码:00000"                      # polls kitty's screen text
#   k_type 00000; k_tap Return
#   k_down d; k_down s; k_up d; k_up s           # held together
set -u

QIWEN=${1:?path of qiwen}
SRC=${2:?source dir}
for tool in kitty Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: skipping $(basename "$0")"
    exit 0
  fi
done

K_DIR=$(mktemp -d)
K_SOCK="$K_DIR/kitty.sock"
K_FAILED=0
K_XVFB_PID=
K_KITTY_PID=
K_WIN=

k_cleanup() {
  [ -n "$K_KITTY_PID" ] && kill "$K_KITTY_PID" 2>/dev/null
  [ -n "$K_XVFB_PID" ] && kill "$K_XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$K_DIR"
}
trap k_cleanup EXIT

# A free display number: the first without a lock file.
k_display() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return; }
  done
  echo 199
}

# Starts Xvfb and kitty running the game in a fresh working directory with
# the notice files. Extra arguments go to qiwen.
k_start() {
  local n i
  n=$(k_display)
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$K_DIR/xvfb.log" 2>&1 &
  K_XVFB_PID=$!
  for ((i = 0; i < 100; i++)); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
  mkdir -p "$K_DIR/play"
  cp -r "$SRC/strings" "$K_DIR/play/" 2>/dev/null
  (cd "$K_DIR/play" && LIBGL_ALWAYS_SOFTWARE=1 LANG=C.UTF-8 QIWEN_SITE= \
    kitty --config NONE -o allow_remote_control=yes -o initial_window_width=1100 \
      -o initial_window_height=900 -o remember_window_size=no \
      --listen-on "unix:$K_SOCK" \
      sh -c "'$QIWEN' $*; echo \$? > '$K_DIR/status'; sleep 30" >"$K_DIR/kitty.log" 2>&1) &
  K_KITTY_PID=$!
  for ((i = 0; i < 200; i++)); do
    K_WIN=$(xdotool search --class kitty 2>/dev/null | head -1)
    [ -n "$K_WIN" ] && [ -S "$K_SOCK" ] && break
    sleep 0.05
  done
  if [ -z "$K_WIN" ]; then echo "FAIL: kitty did not start"; cat "$K_DIR/kitty.log"; exit 1; fi
}

k_screen() { kitty @ --to "unix:$K_SOCK" get-text "$@" 2>/dev/null; }

# Waits (up to $2 seconds, default 10) for kitty's screen to show $1.
k_wait() {
  local want=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    if k_screen | grep -qF -- "$want"; then return 0; fi
    sleep 0.05
  done
  echo "FAIL: the screen never showed: $want"
  echo "---- screen:"; k_screen
  K_FAILED=1
  return 1
}

# Real key events (X key names: a, w, Return, ctrl, 1 ...).
k_down() { xdotool keydown --window "$K_WIN" "$1"; }
k_up() { xdotool keyup --window "$K_WIN" "$1"; }
k_tap() { xdotool key --window "$K_WIN" "$1"; }
k_type() { xdotool type --window "$K_WIN" --delay 30 "$1"; }

k_file() { cat "$K_DIR/play/$1" 2>/dev/null; }

k_check() {
  if ! eval "$1"; then echo "FAIL: $2"; K_FAILED=1; fi
}

k_done() {
  if [ "$K_FAILED" != 0 ]; then echo "$(basename "$0"): FAILED"; exit 1; fi
  echo "$(basename "$0"): ok"
}
