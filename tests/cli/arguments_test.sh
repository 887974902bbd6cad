#!/bin/sh
# The executable's arguments, run as a player runs it: --version and --help
# print and exit 0 (not 0 when their text cannot be written), an unknown
# argument exits 2 with the usage, a missing or misplaced value exits 2
# naming what is wrong, no terminal (in each language) and a FIFO nobody
# reads are told, and --help shows a data directory whose name holds an
# escape sequence with its control bytes escaped (the terminal's title stays).
# Arguments: the qiwen executable. POSIX sh and tools.
qiwen=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
tmp=$(mktemp -d) || fail "mktemp"
trap 'rm -rf "$tmp"' EXIT

out=$("$qiwen" --version) || fail "--version exited $?"
case $out in *" v1."*) ;; *) fail "--version printed: $out" ;; esac
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "--version printed more than one line: $out"

for opt in --help -h; do
  "$qiwen" $opt >"$tmp/help" 2>"$tmp/err" || fail "$opt exited $?"
  [ ! -s "$tmp/err" ] || fail "$opt wrote to stderr: $(cat "$tmp/err")"
  grep -qF -- "qiwen [-h | --help | --version | --record" "$tmp/help" || fail "$opt lacks the usage line"
  for key in Ctrl+E Ctrl+Z Ctrl+C "W A S D" userdata.txt; do
    grep -qF -- "$key" "$tmp/help" || fail "$opt does not name $key"
  done
done

for bad in --nope -x play; do
  status=0
  "$qiwen" "$bad" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
  [ "$status" -eq 2 ] || fail "$bad exited $status, not 2"
  [ ! -s "$tmp/out" ] || fail "$bad printed to stdout"
  grep -qF -- "$bad" "$tmp/err" || fail "$bad: the message does not name it"
  grep -qF -- "qiwen [-h | --help | --version | --record" "$tmp/err" || fail "$bad: no usage"
done

# Each way a command line is refused: status 2, nothing on stdout, a line
# saying what is wrong.
refused() { # MESSAGE ARGS...: the game refuses ARGS with MESSAGE on stderr
  want=$1
  shift
  status=0
  "$qiwen" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null || status=$?
  [ "$status" -eq 2 ] || fail "$*: exited $status, not 2"
  [ ! -s "$tmp/out" ] || fail "$*: printed to stdout"
  grep -qF -- "$want" "$tmp/err" || fail "$*: the message lacks '$want': $(cat "$tmp/err")"
}
refused "--record 需要一个文件名 (--record needs a file name)" --record
refused "--replay 需要一个文件名 (--replay needs a file name)" --replay
refused "--speed 需要一个倍数 (--speed needs a number)" --replay x.qwr --speed
refused "--speed 只用于 --replay (--speed goes with --replay)" --speed 2
refused "(--speed takes a number from 0.1 to 100)" --replay x.qwr --speed 100.01
refused "(--record and --replay exclude each other)" --record a --replay b

# --help and --version whose text cannot be written: not 0, and why on stderr.
if [ -w /dev/full ]; then
  for opt in --help --version; do
    status=0
    "$qiwen" $opt >/dev/full 2>"$tmp/err" || status=$?
    [ "$status" -ne 0 ] || fail "$opt into a full disk exited 0"
    grep -qF "(cannot write the standard output)" "$tmp/err" || fail "$opt into a full disk: $(cat "$tmp/err")"
  done
fi

# No terminal: the game says so on stderr, in its language, as its one line
# (status 3).
for case in "zh-Hans|没有可用的终端,请在终端窗口里运行本游戏 (no terminal: run the game in a terminal window)" \
  "zh-Hant|沒有可用的終端,請在終端視窗裡執行本遊戲 (no terminal: run the game in a terminal window)" \
  "en|no terminal: run the game in a terminal window"; do
  lang=${case%%|*}
  status=0
  "$qiwen" --lang "$lang" </dev/null >"$tmp/out" 2>"$tmp/err" || status=$?
  [ "$status" -eq 3 ] || fail "without a terminal ($lang): exited $status, not 3"
  [ "$(cat "$tmp/err")" = "${case#*|}" ] || fail "without a terminal ($lang): stderr is: $(cat "$tmp/err")"
  [ ! -s "$tmp/out" ] || fail "without a terminal ($lang): wrote to stdout: $(cat "$tmp/out")"
done

# --record onto a FIFO nobody reads: refused at once, never waiting for a
# reader (the timeout only guards the test).
mkfifo "$tmp/fifo" || fail "mkfifo"
status=0
timeout 20 "$qiwen" --record "$tmp/fifo" </dev/null >/dev/null 2>"$tmp/err" || status=$?
[ "$status" -eq 2 ] || fail "--record onto a FIFO without a reader exited $status, not 2"
grep -qF "(cannot write the replay)" "$tmp/err" || fail "--record onto a FIFO: $(cat "$tmp/err")"

# An argument with an escape sequence is named escaped.
status=0
"$qiwen" "$(printf 'x\033]0;owned\007')" >/dev/null 2>"$tmp/err" </dev/null || status=$?
[ "$status" -eq 2 ] || fail "the escape-sequence argument exited $status"
esc=$(printf '\033')
bel=$(printf '\007')
! grep -q "[$esc$bel]" "$tmp/err" || fail "a control byte of the argument reached the terminal"
grep -qF 'x\x1B]0;owned\x07' "$tmp/err" || fail "the argument is not shown escaped: $(cat "$tmp/err")"

# A copy of the game in a folder named with an escape sequence, its notices
# beside it as in a build directory.
dir="$tmp/$(printf 'q\033]0;owned\007')"
mkdir -p "$dir/strings" || fail "mkdir"
cp "$qiwen" "$dir/qiwen" || fail "cp"
src_strings=$(dirname "$qiwen")/strings
cp "$src_strings/notice1.nvx" "$src_strings/notice2.nvx" "$dir/strings/" || fail "no notices beside $qiwen"
(cd "$tmp" && "$dir/qiwen" --help) >"$tmp/help" || fail "--help from the odd folder exited $?"
! grep -q "[$esc$bel]" "$tmp/help" || fail "a control byte of the folder's name reached the terminal"
grep -qF 'q\x1B]0;owned\x07/strings/' "$tmp/help" || fail "--help does not name the folder escaped: $(cat "$tmp/help")"

# Without notices anywhere, --help names no folder.
rm -rf "$dir/strings"
(cd "$tmp" && "$dir/qiwen" --help) >"$tmp/help" || fail "--help exited $?"
! grep -qF 'owned' "$tmp/help" || fail "--help names a folder that holds no notices"
echo "ok"
