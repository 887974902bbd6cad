#!/usr/bin/env bash
# The browser edition: builds the static folder with Emscripten (the page's
# font cut from Debian's Noto Sans Mono CJK with fontTools) and plays it in
# Debian's browsers, never a downloaded one: headless Chromium (through
# playwright-core) for every page test (tests/web/), and Firefox ESR
# (puppeteer-core over WebDriver BiDi) and WebKit (WebKitWebDriver with its
# MiniBrowser, under Xvfb) for the ones that need no Chromium-only tools;
# the three engines side by side.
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

# The three engines side by side: each a browser of its own, each test file
# its own server on a free port, and WebKit alone a display (Firefox runs
# headless). Each engine's report goes to its own log, printed when all
# are done.
logs=build-web/test-logs
rm -rf "$logs"
mkdir -p "$logs"
export QIWEN_WEB_DIR=build-web/web
(node --test --test-reporter=tap tests/web/page_test.mjs tests/web/device_test.mjs &&
  echo "web: replays saved and dropped on the page" &&
  node --test --test-reporter=tap tests/web/replay_test.mjs) >"$logs/chromium.log" 2>&1 &
declare -A pids=([chromium]=$!)
QIWEN_BROWSER=firefox node --test --test-reporter=tap tests/web/page_test.mjs >"$logs/firefox.log" 2>&1 &
pids[firefox]=$!
QIWEN_BROWSER=webkit xvfb-run -a node --test --test-reporter=tap tests/web/page_test.mjs >"$logs/webkit.log" 2>&1 &
pids[webkit]=$!
failed=()
for b in chromium firefox webkit; do
  status=0
  wait "${pids[$b]}" || status=$?
  echo "web: the page in $b"
  cat "$logs/$b.log"
  [ "$status" -eq 0 ] || failed+=("$b")
done
[ ${#failed[@]} -eq 0 ] || { echo "web: the page tests failed in ${failed[*]}" >&2; exit 1; }
