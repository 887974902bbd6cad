#!/usr/bin/env bash
# G in the main menu opens the download page in the system's browser: the
# opener (xdg-open; a stand-in here that notes its arguments) is started
# with the page's address as its one argument, and the game goes on in the
# menu. Without a site, G opens nothing.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

mkdir -p "$E2E_DIR/bin"
cat >"$E2E_DIR/bin/xdg-open" <<'SH'
#!/bin/sh
printf '%s|' "$@" > "$(dirname "$0")/opened.tmp"
mv "$(dirname "$0")/opened.tmp" "$(dirname "$0")/opened"
SH
cp "$E2E_DIR/bin/xdg-open" "$E2E_DIR/bin/open"
chmod +x "$E2E_DIR/bin/xdg-open" "$E2E_DIR/bin/open"

start_pane open
tm send-keys "export PATH='$E2E_DIR/bin':\$PATH QIWEN_SITE=http://127.0.0.1:9" Enter
run_game "$qiwen"
to_menu
press g
until=$((SECONDS + 10))
while [ ! -e "$E2E_DIR/bin/opened" ] && [ "$SECONDS" -lt "$until" ]; do sleep 0.05; done
[ -e "$E2E_DIR/bin/opened" ] || fail "G did not start the opener"
[ "$(cat "$E2E_DIR/bin/opened")" = "http://127.0.0.1:9/nvx/down.html|" ] ||
  fail "the opener was given '$(cat "$E2E_DIR/bin/opened")'"
# The menu is still there and still takes keys.
press 9
wait_screen "成就列表(3)"
tm send-keys C-c
[ "$(wait_exit)" = 130 ] || fail "Ctrl+C did not end the game with status 130"
expect_restored

# No site: the same G opens nothing. The achievement list opened by the 9
# pressed after it shows the G's turn is over.
rm -f "$E2E_DIR/bin/opened" "$E2E_DIR/status" "$E2E_DIR/after"
tm send-keys "export QIWEN_SITE=" Enter
run_game "$qiwen"
to_menu
press g 9
wait_screen "成就列表(3)"
[ -e "$E2E_DIR/bin/opened" ] && fail "G started the opener with no site"
tm send-keys C-c
wait_exit >/dev/null
echo "ok"
