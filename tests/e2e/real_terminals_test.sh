#!/usr/bin/env bash
# Every frame as the terminal model shows it, in real terminals: the scenes
# of tests/scene_record_test.cpp (the login, the menu, both notice pages,
# level 1 played, level 7's first screens, the whole jet-pack course; in an
# 80 x 24 window a notice page longer than it, level 7's size line with the
# window grown and shrunk, a pasted login line that wraps and scrolls),
# recorded through the output with the model's screen after each frame,
# replayed into tmux (capture-pane), xterm.js (@xterm/headless), kitty (its
# own screen over its remote-control socket) and xterm (its print-screen),
# each checkpoint's screen compared with the model's. An emulator that is
# missing is skipped with a message (QIWEN_REAL_TERMINALS=all: a failure
# instead, as in CI's step).
# Arguments: the qiwen executable (game_tests is beside it), the source dir.
set -u
build=$(cd "$(dirname "$1")" && pwd)
src=$2
strict=${QIWEN_REAL_TERMINALS:-}
dir=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

failed=0
skip() {
  echo "SKIP: $*"
  [ "$strict" = all ] && failed=1
}
check() {
  echo "-- $1"
  shift
  "$@" || failed=1
}

if ! command -v python3 >/dev/null; then
  echo "SKIP: python3 is not installed"
  [ "$strict" = all ] && exit 1
  exit 0
fi
[ -x "$build/game_tests" ] || { echo "SKIP: no game_tests beside $1"; exit 0; }
QIWEN_SCENE_RECORD=$dir "$build/game_tests" --gtest_filter='SceneRecord.*' >"$dir/record.log" 2>&1 ||
  { cat "$dir/record.log"; echo "FAIL: the scenes did not record"; exit 1; }
echo "recorded: $(wc -c <"$dir/record" | tr -d " ") bytes, $(grep -c '"offset"' "$dir/checkpoints.json") checkpoints"

if command -v tmux >/dev/null; then
  check "tmux $(tmux -V)" python3 "$src/tests/e2e/real_terminals.py" tmux "$dir"
else
  skip "tmux is not installed"
fi

if command -v node >/dev/null && [ -d "$src/node_modules/@xterm/headless" ]; then
  check "xterm.js (@xterm/headless)" node "$src/tests/e2e/replay_xterm_js.mjs" "$dir"
else
  skip "xterm.js: node or @xterm/headless (npm ci in $src) is missing"
fi

# kitty and xterm on a virtual display of their own.
x_tools=()
command -v kitty >/dev/null && x_tools+=(kitty) || skip "kitty is not installed"
command -v xterm >/dev/null && x_tools+=(xterm) || skip "xterm is not installed"
if [ ${#x_tools[@]} -gt 0 ] && ! command -v Xvfb >/dev/null; then
  skip "Xvfb is not installed: ${x_tools[*]} not tried"
  x_tools=()
fi
if [ ${#x_tools[@]} -gt 0 ]; then
  exec {fd}>"$dir/display"
  Xvfb -displayfd "$fd" -screen 0 1600x1200x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  exec {fd}>&-
  until=$((SECONDS + 20))
  until [ -s "$dir/display" ]; do
    [ "$SECONDS" -lt "$until" ] && kill -0 "$xvfb" 2>/dev/null || { cat "$dir/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
    sleep 0.05
  done
  export DISPLAY=":$(cat "$dir/display")"
  for t in "${x_tools[@]}"; do
    case $t in
      kitty) check "$(kitty --version)" python3 "$src/tests/e2e/real_terminals.py" kitty "$dir" ;;
      xterm) check "$(xterm -version)" python3 "$src/tests/e2e/real_terminals.py" xterm "$dir" ;;
    esac
  done
fi

[ "$failed" = 0 ] && echo "ok"
exit "$failed"
