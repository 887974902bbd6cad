#!/usr/bin/env bash
# The browser edition: builds the static folder with Emscripten and plays it
# in headless Chromium (Debian's, driven by playwright-core from npm; never a
# downloaded browser): login, the main menu, a save kept over a reload, level
# 1 with D and S pressed together, Ctrl+Z out of a level, the jet-pack, the
# version check, the download page, the message box (tests/web/).
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/lib.sh

need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
[ -x /usr/bin/chromium ] || need+=(chromium)
# The game's Chinese text in the page (and in screenshots).
fc-list 2>/dev/null | grep -qi "wenquanyi micro hei" || need+=(fonts-wqy-microhei)
ci_install web "${need[@]}"

echo "web: npm ci"
PUPPETEER_SKIP_DOWNLOAD=1 PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund

echo "web: build"
emcmake cmake -S . -B build-web $(ci_launcher) >/dev/null
cmake --build build-web -j"$(nproc 2>/dev/null || echo 2)"
ls -l build-web/web

echo "web: the page in headless Chromium"
QIWEN_WEB_DIR=build-web/web node --test --test-reporter=tap tests/web/page_test.mjs
echo "web: replays saved and dropped on the page"
QIWEN_WEB_DIR=build-web/web node --test --test-reporter=tap tests/web/replay_test.mjs
