#!/usr/bin/env bash
# The game as a player installs it: `cmake --install` of this build into a
# prefix, the prefix moved elsewhere (the install is relocatable), and the
# installed qiwen played from a directory without notice files: the board
# shows the installed notices, and the save writes userdata.txt in the
# directory the game was started in. Then --help names that installed
# directory.
# Arguments: the qiwen executable, the source directory, and optionally
# "--installed" when the executable is already installed (the package test
# of .ci/steps/50-install.sh): it is played as it is.
qiwen=$1
. "$2/tests/e2e/terminal_lib.sh"

if [ "${3:-}" = --installed ]; then
  game=$qiwen
  notices=$(cd "$(dirname "$qiwen")" && pwd -P)/../share/qiwen/strings
else
  command -v cmake >/dev/null || { echo "SKIP: cmake is not installed"; exit 0; }
  cmake --install "$(dirname "$qiwen")" --prefix "$E2E_DIR/staged" >/dev/null || fail "cmake --install failed"
  mkdir -p "$E2E_DIR/elsewhere"
  mv "$E2E_DIR/staged" "$E2E_DIR/elsewhere/qiwen"
  game=$E2E_DIR/elsewhere/qiwen/bin/qiwen
  notices=$E2E_DIR/elsewhere/qiwen/share/qiwen/strings
fi
[ -x "$game" ] || fail "no executable at $game"
[ -f "$notices/notice1.nvx" ] || fail "no notice files in $notices"
[ ! -e "$E2E_DIR/strings" ] || fail "the working directory must have no strings/"
# The title of each installed page: its first line, as the terminal shows it.
title1=$(head -n1 "$notices/notice1.nvx" | iconv -f GBK -t UTF-8 | tr -d '\r')
title2=$(head -n1 "$notices/notice2.nvx" | iconv -f GBK -t UTF-8 | tr -d '\r')
[ -n "$title1" ] && [ -n "$title2" ] || fail "the installed notices have no titles"

help=$("$game" --help) || fail "--help failed"
grep -qF "$(cd "$notices" && pwd -P)/" <<<"$help" || fail "--help does not name $notices: $help"
for f in ./strings/notice1.nvx ./strings/notice2.nvx ./userdata.txt ./data.txt; do
  grep -qF "$f" <<<"$help" || fail "--help does not name $f"
done

start_pane installed
run_game "$game"
to_menu
tm send-keys C-z
wait_screen "$title1"
press D
wait_screen "$title2"
press B
wait_screen "请选择想要游玩的章节:"
press 0
wait_screen "./file/userdata.txt修改已生效:00000"
expect_file userdata.txt 00000
tm send-keys C-c
wait_exit >/dev/null
expect_restored
echo "ok"
