#!/usr/bin/env bash
# The browser edition: builds the static folder with Emscripten (the page's
# font cut from Debian's Noto Sans Mono CJK with fontTools) and plays it in
# Debian's browsers, never a downloaded one: headless Chromium (through
# playwright-core) for every page test (tests/web/), and Firefox ESR
# (puppeteer-core over WebDriver BiDi) and WebKit (WebKitWebDriver with its
# MiniBrowser, under Xvfb) for the ones that need no Chromium-only tools.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/lib.sh

need=()
command -v emcc >/dev/null || need+=(emscripten)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
[ -x /usr/bin/chromium ] || need+=(chromium)
[ -x /usr/bin/firefox-esr ] || need+=(firefox-esr)
[ -x /usr/bin/WebKitWebDriver ] || need+=(webkit2gtk-driver)
command -v xvfb-run >/dev/null || need+=(xvfb xauth)
# The page's font and what cuts it (tested by file, not by a pipe: grep -q
# closing early would kill fc-list under pipefail).
[ -f /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc ] || need+=(fonts-noto-cjk)
/usr/bin/python3 -c 'import fontTools.subset, brotli' 2>/dev/null || need+=(python3-fonttools python3-brotli)
ci_install web "${need[@]}"

ci_npm

echo "web: the default site's check"
node --test --test-reporter=tap tests/web/site_test.mjs

echo "web: build"
emcmake cmake -S . -B build-web $(ci_launcher) >/dev/null
cmake --build build-web -j"$(nproc 2>/dev/null || echo 2)"
ls -l build-web/web
# The page's own font must be there: without it the page falls back.
test -s build-web/web/qiwen-mono.woff2

echo "web: the page in headless Chromium"
QIWEN_WEB_DIR=build-web/web node --test --test-reporter=tap tests/web/page_test.mjs tests/web/device_test.mjs
for b in firefox webkit; do
  echo "web: the page in $b"
  QIWEN_WEB_DIR=build-web/web QIWEN_BROWSER=$b xvfb-run -a node --test --test-reporter=tap tests/web/page_test.mjs
done
echo "web: replays saved and dropped on the page"
QIWEN_WEB_DIR=build-web/web node --test --test-reporter=tap tests/web/replay_test.mjs
