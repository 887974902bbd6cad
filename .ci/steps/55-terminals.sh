#!/usr/bin/env bash
# Held keys in real terminals nobody here wrote, end to end (the first pass
# of .ci/run skips these where their tools are missing):
#  - xterm.js 6.1 in headless Chromium (Debian's, driven by playwright-core;
#    never a downloaded browser), the game in node-pty: once with the kitty
#    keyboard protocol, once with win32-input-mode
#    (tests/e2e/xtermjs_*_test.sh);
#  - foot under headless sway, keys from wtype (tests/e2e/foot_*_test.sh).
# A test that skips here, with its tools installed, fails the step.
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/lib.sh

need=()
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
command -v python3 >/dev/null || need+=(python3)
[ -x /usr/bin/chromium ] || need+=(chromium)
command -v sway >/dev/null || need+=(sway)
command -v foot >/dev/null || need+=(foot)
command -v wtype >/dev/null || need+=(wtype)
command -v setpriv >/dev/null || need+=(util-linux)
# The game's Chinese text on foot's screen.
fc-list 2>/dev/null | grep -qi "wenquanyi micro hei" || need+=(fonts-wqy-microhei)
ci_install terminals "${need[@]}"

echo "terminals: npm ci"
PUPPETEER_SKIP_DOWNLOAD=1 PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target qiwen
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir build -R 'e2e\.(xtermjs|foot)_' --output-on-failure -V | tee "$log" | grep -E '^ *[0-9]+/[0-9]+ Test|FAIL|SKIP'
if grep -q 'SKIP:' "$log"; then
  echo "terminals: a test skipped although its tools were installed" >&2
  exit 1
fi
grep -q '100% tests passed' "$log"
