#!/bin/sh
# The executable's arguments, run as a player runs it: --version and --help
# print and exit 0, an unknown argument exits 2 with the usage, and --help
# shows a data directory whose name holds an escape sequence with its
# control bytes escaped (the terminal's title stays).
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
