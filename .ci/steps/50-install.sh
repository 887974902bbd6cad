#!/usr/bin/env bash
# Install: builds the Debian package (with dpkg-buildflags' hardening) and
# the .tar.gz with CPack, checks the package's metadata and contents, runs
# lintian on it (no error, no warning but the overridden ones, each with its
# reason), installs it (dpkg -i), plays the installed
# qiwen in tmux from an empty directory (tests/e2e/installed_test.sh:
# login, the installed notices on the board, the save in that directory),
# checks that `man qiwen` renders in English, 简体 and 繁體, and removes the
# package again however the step ends.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD

. .ci/lib.sh

need=()
command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
command -v file >/dev/null || need+=(file)
command -v lintian >/dev/null || need+=(lintian)
command -v man >/dev/null || need+=(man-db)
command -v tmux >/dev/null || need+=(tmux)
command -v iconv >/dev/null || need+=(libc-bin)
ci_install install "${need[@]}"

if grep -q "ok installed" <<<"$(dpkg-query -W -f='${Status}' qiwen 2>/dev/null)"; then
  echo "install: a qiwen package is installed already; this step would replace and remove it" >&2
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
build=$src/build-pkg
echo "install: build and package"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIWEN_TESTS=OFF -DQIWEN_BENCH=OFF \
  -DQIWEN_DEB_BUILDFLAGS=ON >/dev/null
cmake --build "$build" -j"$jobs" --target qiwen
rm -f "$build"/*.deb "$build"/*.tar.gz
(cd "$build" && cpack -G "DEB;TGZ" >/dev/null)
deb=$(ls "$build"/qiwen_*.deb)
tgz=$(ls "$build"/qiwen-*.tar.gz)

fail() {
  echo "install: $*" >&2
  exit 1
}
field() { dpkg-deb -f "$deb" "$1"; }

echo "install: metadata of $(basename "$deb")"
[ "$(field Package)" = qiwen ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# The package's version is the game's own ("v1.1-pre1" is Debian's 1.1~pre1).
shown=$("$build/qiwen" --version | sed -n 's/.* v\([0-9][0-9.]*\)\(-\(.*\)\)\{0,1\}$/\1~\3/p' | sed 's/~$//')
[ "$(field Version)" = "$shown" ] || fail "Version is '$(field Version)', the game says '$shown'"
for dep in libc6 libstdc++6; do
  grep -qw "$dep" <<<"$(field Depends)" || fail "Depends lacks $dep: $(field Depends)"
done
grep -qw curl <<<"$(field Recommends)" || fail "Recommends lacks curl: $(field Recommends)"
echo "  $(field Package) $(field Version), $(field Section); Depends: $(field Depends); Recommends: $(field Recommends)"

echo "install: contents"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in ./usr/games/qiwen ./usr/share/qiwen/strings/notice1.nvx ./usr/share/qiwen/strings/notice2.nvx \
  ./usr/share/qiwen/strings/zh_Hant/notice1.nvx ./usr/share/qiwen/strings/en/notice1.nvx \
  ./usr/share/man/man6/qiwen.6.gz ./usr/share/man/zh_CN/man6/qiwen.6.gz ./usr/share/man/zh_TW/man6/qiwen.6.gz \
  ./usr/share/doc/qiwen/README.md \
  ./usr/share/doc/qiwen/copyright ./usr/share/doc/qiwen/changelog.gz ./usr/share/lintian/overrides/qiwen; do
  grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
grep -q '/bin/qiwen$' <<<"$(tar tzf "$tgz")" || fail "$(basename "$tgz") lacks bin/qiwen"
grep -q '/share/qiwen/strings/notice1.nvx$' <<<"$(tar tzf "$tgz")" || fail "$(basename "$tgz") lacks the notices"

echo "install: lintian -I -E --pedantic"
# Every tag but the overridden ones (O:) and lintian's own notes (N:) fails.
lint=$(lintian -I -E --pedantic --show-overrides "$deb" 2>/dev/null) || fail "lintian failed: $lint"
tags=$(grep -v '^[ON]: ' <<<"$lint" || true)
[ -z "$tags" ] || fail "lintian: $tags"
grep '^O: ' <<<"$lint" | sed 's/^/  overridden: /'
grep -q '^N: .*GBK on purpose' <<<"$lint" || fail "lintian shows no reason for the overrides: $lint"

echo "install: dpkg -i"
remove() { ci_dpkg -r qiwen >/dev/null 2>&1 || true; }
trap remove EXIT
# Minimal images exclude manual pages and documents from every package; this
# one's are what is being tested.
ci_dpkg --path-include='/usr/share/man/*/qiwen.6.gz' --path-include='/usr/share/man/*/*/qiwen.6.gz' \
  --path-include='/usr/share/doc/qiwen/*' -i "$deb"
[ -x /usr/games/qiwen ] || fail "no /usr/games/qiwen"
# /usr/games is on a player's PATH (Debian's /etc/profile), not always on root's.
export PATH=$PATH:/usr/games
[ "$(command -v qiwen)" = /usr/games/qiwen ] || fail "qiwen on PATH is '$(command -v qiwen)'"

echo "install: the installed qiwen in tmux, from an empty directory"
bash "$src/tests/e2e/installed_test.sh" /usr/games/qiwen "$src" --installed

echo "install: man qiwen"
page=$(MANPAGER=cat MANWIDTH=80 LANG=C.UTF-8 man qiwen 2>/dev/null) || fail "man qiwen failed"
grep -q "QIWEN(6)" <<<"$page" || fail "man qiwen rendered no page"
grep -q "EXIT STATUS" <<<"$page" || fail "man qiwen has no EXIT STATUS"
version=$(qiwen --version | sed -n 's/.* v\([^ ]*\)$/\1/p')
grep -qF "qiwen $version" <<<"$page" || fail "man qiwen is not the page of version $version"
page=$(MANPAGER=cat MANWIDTH=80 LANG=C.UTF-8 man -L zh_CN qiwen 2>/dev/null) || fail "man -L zh_CN qiwen failed"
grep -q "存档码" <<<"$page" || fail "the Chinese page did not render"
page=$(MANPAGER=cat MANWIDTH=80 LANG=C.UTF-8 man -L zh_TW qiwen 2>/dev/null) || fail "man -L zh_TW qiwen failed"
grep -q "存檔碼" <<<"$page" || fail "the 繁體 page did not render"

echo "install: dpkg -r"
ci_dpkg -r qiwen >/dev/null
trap - EXIT
left=$(dpkg -L qiwen 2>/dev/null || true)
[ -z "$left" ] || fail "dpkg still lists files of qiwen after dpkg -r: $left"
for f in /usr/games/qiwen /usr/share/qiwen /usr/share/doc/qiwen /usr/share/man/man6/qiwen.6.gz; do
  [ ! -e "$f" ] || fail "$f is still there after dpkg -r"
done
echo "install: all green"
