#!/usr/bin/env bash
# A bare machine: a clean Debian bookworm root (mmdebstrap, minbase variant,
# Debian's own packages) holding only g++, cmake, make and git, in
# build-bare/root. There, as a new player would:
#   1. the README's play command, run as the README has it, in a fresh copy
#      of the source (no GoogleTest, no Python, no tmux): it builds the game
#      and starts it; the login must show;
#   2. the Debian package's build needs installed (dpkg-dev, file), the .deb
#      built with cpack, installed with dpkg -i, played from another folder
#      (the installed notices on the board), and removed with dpkg -r, which
#      must leave no file behind.
# The chroot runs in a mount namespace of its own (its /proc vanishes with
# it); the game runs in a tmux pane of the host, its terminal handed in.
# The downloaded packages are kept in build-bare/apt-cache for the next run.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD

. .ci/lib.sh

need=()
command -v mmdebstrap >/dev/null || need+=(mmdebstrap)
command -v tmux >/dev/null || need+=(tmux)
command -v unshare >/dev/null || need+=(util-linux)
ci_install bare "${need[@]}"

if [ "$(id -u)" -ne 0 ]; then
  echo "bare: needs root (mmdebstrap's root mode, chroot, a mount namespace); skipped" >&2
  exit 1
fi

start=$SECONDS
work=$src/build-bare
root=$work/root
cache=$work/apt-cache
mkdir -p "$cache"
fail() {
  echo "bare: $*" >&2
  exit 1
}
# Nothing may be mounted inside the root before it is removed.
if [ -d "$root" ]; then
  if awk -v r="$root/" 'index($2 "/", r) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
    fail "something is mounted inside $root; not removing it"
  fi
  rm -rf "$root"
fi

mirror=${QIWEN_DEBIAN_MIRROR:-http://deb.debian.org/debian}
echo "bare: mmdebstrap --variant=minbase bookworm (g++ cmake make git)"
mmdebstrap --quiet --mode=root --variant=minbase --include=g++,cmake,make,git --skip=cleanup/apt \
  --setup-hook='mkdir -p "$1/var/cache/apt/archives"' \
  --setup-hook="sync-in $cache /var/cache/apt/archives/" \
  bookworm "$root" "$mirror"
echo "  the root in $((SECONDS - start)) s"

# Runs a command inside the root, with a /proc of its own (the game finds
# its folder through /proc/self/exe) and a plain environment.
in_root() {
  unshare --mount --propagation private sh -c 'mount -t proc proc "$0/proc" && exec chroot "$0" "$@"' "$root" \
    /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    TERM="${TERM:-xterm}" "$@"
}
# The same as a line for a tmux pane.
in_root_line() {
  printf "unshare --mount --propagation private sh -c 'mount -t proc proc \"\$0/proc\" && exec chroot \"\$0\" \"\$@\"' '%s' /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root LANG=C.UTF-8 TERM=tmux-256color /bin/sh -c '%s'" \
    "$root" "$1"
}

for tool in g++ cmake make git; do in_root sh -c "command -v $tool" >/dev/null || fail "$tool missing in the root"; done
for absent in python3 tmux; do
  ! in_root sh -c "command -v $absent" >/dev/null || fail "$absent is in the root: it is not bare"
done
[ ! -e "$root/usr/include/gtest" ] || fail "GoogleTest is in the root: it is not bare"

# The source as committed or edited (the tracked files), in a player's folder.
mkdir -p "$root/home/player/qiwen"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$root/home/player/qiwen"

# The README's play command, as written there.
play=$(awk '/^Play \(/ { p = 1; next } p && /^    / { sub(/^    /, ""); print; exit }' README.md)
[ -n "$play" ] || fail "no play command found in README.md"
echo "bare: the README's play command: $play"

sock=qiwen-bare-$$
tm() { tmux -u -L "$sock" -f /dev/null "$@"; }
cleanup() { tm kill-server 2>/dev/null || true; }
trap cleanup EXIT
pane() { tm capture-pane -p -t bare 2>/dev/null; }
# Until the pane shows $1 or the command in it ended; gives up after $2 s.
wait_for() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    grep -qF -- "$1" <<<"$(pane)" && return 0
    if grep -q "bare-exit:" <<<"$(pane)"; then break; fi
    sleep 0.2
  done
  echo "bare: gave up waiting for \"$1\"; the screen:" >&2
  pane >&2
  [ ! -e "$work/pane.log" ] || { echo "bare: the pane's whole output:" >&2; tail -n 40 "$work/pane.log" >&2; }
  exit 1
}
# Runs $1 (a shell line) inside the root in a fresh tmux pane, its output
# also kept in build-bare/pane.log. The server stays when the session before
# is killed: a session started while the server is on its way out may reach
# it and fail ("server exited unexpectedly").
in_pane() {
  tm kill-session -t bare 2>/dev/null || true
  rm -f "$work/pane.log"
  tm new-session -d -s bare -x 100 -y 30 "$(in_root_line "$1"); echo bare-exit:\$?; sleep 600"
  tm set -s exit-empty off
  tm pipe-pane -t bare "cat >>'$work/pane.log'"
}

t=$SECONDS
in_pane "cd /home/player/qiwen && $play"
wait_for "请输入读档码" 900
echo "  the login after $((SECONDS - t)) s (the build included)"
grep -q "^QIWEN_TESTS:BOOL=OFF" "$root/home/player/qiwen/build/CMakeCache.txt" ||
  fail "the play command's build did not turn the tests off without GoogleTest"
tm send-keys -t bare C-c
wait_for "bare-exit:" 20
grep -q "bare-exit:130" <<<"$(pane)" || fail "Ctrl+C did not end the game with status 130: $(pane)"

echo "bare: the package's build needs (dpkg-dev, file)"
t=$SECONDS
in_root apt-get install -y -qq --no-install-recommends dpkg-dev file 2>&1 >/dev/null | grep -v "debconf: delaying\|Can not write log" || true
in_root sh -c "command -v dpkg-shlibdeps && command -v file" >/dev/null || fail "dpkg-dev or file did not install"
echo "  installed in $((SECONDS - t)) s"

echo "bare: cpack -G DEB"
t=$SECONDS
in_root sh -c 'cd /home/player/qiwen &&
  cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIWEN_TESTS=OFF -DQIWEN_BENCH=OFF -DQIWEN_DEB_BUILDFLAGS=ON >/dev/null &&
  cmake --build build-deb -j"$(nproc)" --target qiwen >/dev/null && cd build-deb && cpack -G DEB >/dev/null'
deb=$(cd "$root/home/player/qiwen/build-deb" && ls qiwen_*.deb)
echo "  $deb in $((SECONDS - t)) s"

# Every path of the root outside what dpkg itself keeps, the player's
# folders and the caches.
snapshot() {
  in_root sh -c 'find / -xdev \( -path /proc -o -path /home -o -path /tmp -o -path /root -o -path /var/lib/dpkg \
    -o -path /var/log -o -path /var/cache -o -path /run -o -path /var/lib/apt \) -prune -o -print' | sort
}
snapshot >"$work/before.txt"

echo "bare: dpkg -i, then qiwen played from another folder"
in_root dpkg -i "/home/player/qiwen/build-deb/$deb" >/dev/null
[ -x "$root/usr/games/qiwen" ] || fail "no /usr/games/qiwen after dpkg -i"
title=$(head -n1 "$root/usr/share/qiwen/strings/notice1.nvx" | iconv -f GBK -t UTF-8 | tr -d '\r')
[ -n "$title" ] || fail "the installed notice has no title"
mkdir -p "$root/tmp/elsewhere"
in_pane "cd /tmp/elsewhere && exec qiwen"
wait_for "请输入读档码" 30
tm send-keys -t bare 00000 Enter
wait_for "是否允许游戏访问您的网络" 20
tm send-keys -t bare 0 Enter
wait_for "请选择想要游玩的章节" 20
tm send-keys -t bare C-z
wait_for "$title" 20
echo "  the board shows \"$title\" from /usr/share/qiwen, the game started in /tmp/elsewhere"
tm send-keys -t bare B
wait_for "请选择想要游玩的章节" 20
tm send-keys -t bare C-c
wait_for "bare-exit:" 20
grep -q "bare-exit:130" <<<"$(pane)" || fail "Ctrl+C did not end the installed game with status 130: $(pane)"

echo "bare: dpkg -r"
in_root dpkg -r qiwen >/dev/null
snapshot >"$work/after.txt"
if ! diff "$work/before.txt" "$work/after.txt" >"$work/left.txt"; then
  fail "dpkg -r left the root changed: $(cat "$work/left.txt")"
fi
status=$(in_root dpkg-query -W -f='${Status}' qiwen 2>/dev/null || true)
case $status in *"not-installed"* | "") ;; *) fail "qiwen is still known to dpkg as '$status'" ;; esac
echo "  nothing left"

# The packages for the next run; the root itself goes (half a gigabyte).
cp -n "$root"/var/cache/apt/archives/*.deb "$cache"/ 2>/dev/null || true
trap - EXIT
cleanup
rm -rf "$root"
echo "bare: all green in $((SECONDS - start)) s"
