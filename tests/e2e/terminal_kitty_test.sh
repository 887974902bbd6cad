#!/usr/bin/env bash
# The kitty keyboard protocol path, in a real kitty on a virtual X display:
# the game detects the protocol and runs in it, the code typed at the login
# arrives as the text of kitty's key events (the flags stay pushed while a
# line is read), and Ctrl+C in
# the menu (reported by kitty as CSI 99;5u, not as a byte) ends the game with
# status 130, the terminal's modes as found and the kitty keyboard flags
# popped. What the held keys do on this path: the kitty_*_test.sh scripts.
# Arguments: the qiwen executable, the source directory.
. "$2/tests/e2e/kitty_lib.sh" "$@"

k_start
k_wait "奇纹迷阵录"
# The code and the network answer typed in one burst: the second line waits
# for its prompt, and its keys, pressed and released while the first line was
# read, are not held afterwards (a 0 held in the menu would save when the
# next key ends the menu's wait).
k_wait "初始存档码:00000"
k_event
xdotool key --window "$K_WIN" --delay 0 0 0 0 0 0 Return 0 Return
k_wait "请选择想要游玩的章节:"
# The menu has taken the q (and saved, were a 0 held) once the 9 after it
# has opened the achievement list.
k_press q
k_press 9
k_wait "成就列表(3)"
[ -e "$K_PLAY/userdata.txt" ] && k_fail "a key typed ahead stayed held: the menu saved"

# Detection, from what the game wrote: the protocol's query and the device
# attributes request; kitty answers the query first, so the game pushes its
# flags (disambiguate, event types, all keys as escape codes, their text)
# and asks again; the answer shows the event types taken, so releases will
# come and the game turns on focus reports (losing focus releases what is
# held). The code and the network answer were read with the flags in force:
# nothing is popped or turned off until the game ends.
offsets() { LC_ALL=C grep -aobF -- "$1" "$K_DUMP" | cut -d: -f1 | tr '\n' ' '; }
query=$(offsets $'\e[?u\e[c')
push=$(offsets $'\e[>27u')
pop=$(offsets $'\e[<u')
focus=$(offsets $'\e[?1004h')
off=$(offsets $'\e[?1004l')
read -r q1 q2 q3 _ <<<"$query"
read -r p1 p2 _ <<<"$push"
read -r f1 f2 _ <<<"$focus"
[ -n "${q2:-}" ] && [ -z "${q3:-}" ] || k_fail "the protocol was not asked for once, then again after the push: $query"
[ -n "${p1:-}" ] && [ -z "${p2:-}" ] && [ "$q1" -lt "$p1" ] && [ "$p1" -lt "$q2" ] ||
  k_fail "the flags were not pushed once, between the two queries (queries at $query, pushes at $push)"
[ -n "${f1:-}" ] && [ -z "${f2:-}" ] && [ "$q2" -lt "$f1" ] ||
  k_fail "focus reports were not turned on once after the second query (at $focus)"
[ -z "$pop" ] && [ -z "$off" ] || k_fail "the flags were popped or focus reports turned off while playing ($pop / $off)"

k_quit
echo "ok"
