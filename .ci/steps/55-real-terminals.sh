#!/usr/bin/env bash
# The game's frames in real terminal emulators: tmux, xterm.js (npm
# @xterm/headless), kitty and xterm on a virtual display, each checkpoint of
# the recorded scenes compared with the terminal model
# (tests/e2e/real_terminals_test.sh). Here every emulator must be there: a
# missing one fails the step instead of being skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/lib.sh

need=()
command -v tmux >/dev/null || need+=(tmux)
command -v kitty >/dev/null || need+=(kitty)
command -v xterm >/dev/null || need+=(xterm)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v python3 >/dev/null || need+=(python3)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
ci_install real-terminals "${need[@]}"

echo "real-terminals: npm ci"
PUPPETEER_SKIP_DOWNLOAD=1 PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund

[ -x build/game_tests ] || { cmake -S . -B build >/dev/null && cmake --build build -j"$(nproc 2>/dev/null || echo 2)"; }
QIWEN_REAL_TERMINALS=all bash tests/e2e/real_terminals_test.sh build/qiwen "$PWD"
