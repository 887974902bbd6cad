# Shared by the xtermjs_*_test.sh scripts: the real qiwen in a pseudo-terminal
# (node-pty) bridged to a real xterm.js 6.1 in headless Chromium
# (xtermjs_bridge.mjs), with real keydown and keyup events in the page.
# Sourced, not run:
#
#   X_MODE=kitty   # or win32
#   . "$2/tests/e2e/xtermjs_lib.sh" "$@"
#
# X_MODE picks xterm.js's keyboard extension: kitty (vtExtensions.
# kittyKeyboard, the kitty keyboard protocol) or win32 (vtExtensions.
# win32InputMode: every key a Windows key record, down and up), or both. The helpers
# are those of keys_lib.sh; here xterm.js's own k_start, k_screen (its
# buffer's text), k_key. Key names are xdotool's (ctrl, Return); the bridge
# takes Playwright's. Skips when node, the npm packages (npm ci) or Debian's
# chromium are missing.
set -u

K_QIWEN="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
K_SRC=${2:?source dir}
X_MODE=${X_MODE:?kitty, win32 or both}
for tool in node python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done
X_CHROMIUM=${QIWEN_CHROMIUM:-/usr/bin/chromium}
if [ ! -x "$X_CHROMIUM" ]; then
  echo "SKIP: no Chromium at $X_CHROMIUM (Debian's chromium package)"
  exit 0
fi
for pkg in @xterm/xterm-beta @lydell/node-pty playwright-core; do
  if [ ! -e "$K_SRC/node_modules/$pkg/package.json" ]; then
    echo "SKIP: the npm package $pkg is not installed (npm ci in $K_SRC)"
    exit 0
  fi
done

X_PID=
k_stop_terminal() {
  if [ -n "$X_PID" ]; then
    kill "$X_PID" 2>/dev/null
    wait "$X_PID" 2>/dev/null
  fi
  return 0
}
. "$K_SRC/tests/e2e/keys_lib.sh"
X_SOCK="$K_DIR/ctl.sock"

# The bridge's control socket: one command, its answer.
cat >"$K_DIR/ctl.py" <<'PY'
import socket, sys
names = {"ctrl": "Control", "Return": "Enter", "shift": "Shift", "alt": "Alt", "Escape": "Escape"}
cmd = sys.argv[2:]
if cmd[0] in ("keydown", "keyup"):
    cmd[1] = names.get(cmd[1], cmd[1])
s = socket.socket(socket.AF_UNIX)
s.settimeout(20)
s.connect(sys.argv[1])
s.sendall((" ".join(cmd) + "\n").encode())
got = b""
while True:
    b = s.recv(65536)
    if not b:
        break
    got += b
head, _, rest = got.decode("utf-8", "replace").partition("\n")
if head != "ok":
    sys.exit("bridge: " + head)
sys.stdout.write(rest)
PY
export K_KEY_CMD="python3 $K_DIR/ctl.py $X_SOCK %e %k"

case "$X_MODE" in
  # The kitty keyboard flags popped: the next program's query reads 0.
  kitty | both) K_RESTORED=$'\e\\[\\?0u' ;;
  # win32-input-mode reset: DECRQM answers 2 for the next program.
  win32) K_RESTORED=$'\e\\[\\?9001;2\\$y' ;;
esac

# Starts Chromium with xterm.js and the game in it (40 x 100, UTF-8).
k_start() {
  k_write_run "$@"
  (cd "$K_PLAY" && LANG=C.UTF-8 LC_ALL=C.UTF-8 QIWEN_SITE= QIWEN_CHROMIUM="$X_CHROMIUM" \
    exec node "$K_SRC/tests/e2e/xtermjs_bridge.mjs" "$X_MODE" "$K_DIR" 100 40 "$K_DIR/run.sh") \
    >"$K_DIR/bridge.log" 2>&1 &
  X_PID=$!
  local until=$((SECONDS + 60))
  while ! { [ -e "$K_DIR/ready" ] && [ -s "$K_DIR/pid" ]; }; do
    kill -0 "$X_PID" 2>/dev/null || k_fail "the bridge to xterm.js ended: $(cat "$K_DIR/bridge.log")"
    [ "$SECONDS" -lt "$until" ] || k_fail "xterm.js did not start: $(cat "$K_DIR/bridge.log")"
    sleep 0.05
  done
}

k_ctl() { python3 "$K_DIR/ctl.py" "$X_SOCK" "$@"; }
k_screen() { k_ctl screen 2>/dev/null; }
k_key() { k_ctl "$1" "$2" || k_fail "xterm.js: $1 $2 failed"; }
k_type() { k_event; k_ctl type "$1"; }
k_enter() { k_event; k_key keydown Return; k_key keyup Return; }
k_ctrl_c() {
  k_key keydown ctrl
  k_key keydown c
  k_key keyup c
  k_key keyup ctrl
}
