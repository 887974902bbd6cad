#!/usr/bin/env bash
# The kitty keyboard protocol path, in a real kitty on a virtual X display:
# the game detects the protocol and runs in it, the code typed at the login
# arrives as text (the flags are popped while a line is read), and Ctrl+C in
# the menu (reported by kitty as CSI 99;5u, not as a byte) ends the game with
# status 130, the terminal's modes as found and the kitty keyboard flags
# popped. What the held keys do on this path: the kitty_*_test.sh scripts.
# Arguments: the qiwen executable, the source directory.
. "$2/tests/e2e/kitty_lib.sh" "$@"

k_start
k_wait "奇纹迷阵录"
k_to_menu

# Detection, from what the game wrote: the protocol's query and the device
# attributes request; kitty answers the query first, so the game pushes its
# flags (disambiguate, event types, all keys as escape codes) and asks
# again; the answer shows the event types taken, so releases will come and
# the game turns on focus reports (losing focus releases what is held).
# While the code and the network answer were read the flags were popped
# and the focus reports off, and pushed and on again after each line.
offsets() { LC_ALL=C grep -aobF -- "$1" "$K_DUMP" | cut -d: -f1 | tr '\n' ' '; }
query=$(offsets $'\e[?u\e[c')
push=$(offsets $'\e[>11u')
pop=$(offsets $'\e[<u\e[?1004l')
focus=$(offsets $'\e[?1004h')
read -r q1 q2 q3 _ <<<"$query"
read -r p1 p2 p3 _ <<<"$push"
read -r o1 o2 _ <<<"$pop"
read -r f1 f2 f3 _ <<<"$focus"
[ -n "${q2:-}" ] && [ -z "${q3:-}" ] || k_fail "the protocol was not asked for once, then again after the push: $query"
[ -n "${p1:-}" ] && [ "$q1" -lt "$p1" ] && [ "$p1" -lt "$q2" ] ||
  k_fail "the flags were not pushed between the two queries (queries at $query, pushes at $push)"
[ -n "${f1:-}" ] && [ "$q2" -lt "$f1" ] && [ "$f1" -lt "${o1:-0}" ] ||
  k_fail "focus reports were not turned on after the second query (at $focus)"
[ -n "${o2:-}" ] && [ -n "${p3:-}" ] && [ -n "${f3:-}" ] && [ "$o1" -lt "$p2" ] && [ "$p2" -lt "$o2" ] &&
  [ "$o2" -lt "$p3" ] || k_fail "the flags were not popped for each line and pushed after it (pops $pop, pushes $push)"

k_quit
echo "ok"
