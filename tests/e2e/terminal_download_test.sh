#!/usr/bin/env bash
# The version download hangs (a curl that never ends): Ctrl+C ends the game
# at once, and SIGTERM and SIGHUP end it as ever; every way out ends curl
# too and leaves no file of the download behind.
# Arguments: the qiwen executable, the source directory.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

mkdir -p "$E2E_DIR/bin"
cat >"$E2E_DIR/bin/curl" <<'SH'
#!/bin/sh
echo $$ > "$(dirname "$0")/curl.pid"
exec sleep 120
SH
chmod +x "$E2E_DIR/bin/curl"

# Milliseconds of the wall clock: bash 5's EPOCHREALTIME ("s.micro"), not
# GNU date's %N.
now_ms() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((10#$t / 1000))
}

start_pane download
tm send-keys "export PATH='$E2E_DIR/bin':\$PATH QIWEN_SITE=http://127.0.0.1:1" Enter
for how in C-c TERM HUP; do
  case $how in
    C-c) expected=130 ;;
    *) expected=$((128 + $(kill -l "$how"))) ;;
  esac
  rm -f "$E2E_DIR/status" "$E2E_DIR/after" "$E2E_DIR/bin/curl.pid"
  run_game "$qiwen"
  wait_screen "初始存档码:00000"
  tm send-keys "00000" Enter
  wait_screen "是否允许游戏访问您的网络"
  tm send-keys "1" Enter
  until=$((SECONDS + 10))
  while [ ! -s "$E2E_DIR/bin/curl.pid" ] && [ "$SECONDS" -lt "$until" ]; do sleep 0.1; done
  [ -s "$E2E_DIR/bin/curl.pid" ] || fail "the download did not start"
  curl_pid=$(cat "$E2E_DIR/bin/curl.pid")
  sent=$(now_ms)
  if [ "$how" = C-c ]; then tm send-keys C-c; else kill -"$how" "$(game_pid)"; fi
  status=$(wait_exit)
  took=$(($(now_ms) - sent))
  [ "$status" = "$expected" ] || fail "$how during the download: status $status, not $expected"
  # The download's own deadline is 6 s: ending well before it is ending at
  # once, with room for a loaded machine.
  [ "$took" -lt 3000 ] || fail "$how during the download took $took ms to end the game"
  until=$((SECONDS + 5))
  while kill -0 "$curl_pid" 2>/dev/null && [ "$SECONDS" -lt "$until" ]; do sleep 0.1; done
  if kill -0 "$curl_pid" 2>/dev/null; then
    kill -KILL "$curl_pid"
    fail "$how during the download left curl running"
  fi
  expect_restored
  leftovers=$(cd "$E2E_DIR" && ls -d data.txt* 2>/dev/null)
  [ -z "$leftovers" ] || fail "$how during the download left $leftovers"
done
echo "ok"
