#!/usr/bin/env bash
# Windows with clang: the cross-build of cmake/mingw-w64-clang.cmake (clang++
# for x86_64-w64-mingw32, GCC's mingw libraries, linked by lld), warnings as
# errors; qiwen.exe needs no DLL beyond Windows' own, and game_tests.exe and
# native_tests.exe pass under wine (a prefix of its own). The GCC build's
# step (20-windows.sh) plays the game and its zip.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD

. .ci/lib.sh

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v clang++ >/dev/null || need+=(clang)
command -v ld.lld >/dev/null || need+=(lld)
command -v python3 >/dev/null || need+=(python3)
command -v wine >/dev/null || need+=(wine)
[ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || need+=(wine64)
[ -e /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
ci_install windows-clang "${need[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
build=$src/build-win-clang

echo "windows-clang: cross-build ($(clang++ --version | head -1), lld)"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-clang.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-Werror -DQIWEN_TESTS=ON -DQIWEN_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs"

echo "windows-clang: qiwen.exe needs only the DLLs every Windows has"
ci_windows_dlls "$build/qiwen.exe"

tmp=$(mktemp -d)
export WINEPREFIX=$tmp/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
wine wineboot --init >/dev/null 2>&1 || true
wineserver -w || true

echo "windows-clang: game_tests.exe under wine"
(cd "$src" && wine "$build/game_tests.exe" --gtest_brief=1)
echo "windows-clang: native_tests.exe under wine"
(cd "$src" && wine "$build/native_tests.exe" --gtest_brief=1)
version=$(wine "$build/qiwen.exe" --version | tr -d '\r' | iconv -f GBK -t UTF-8)
case $version in *" v1."*) echo "  qiwen.exe --version: $version" ;; *) echo "windows-clang: --version said '$version'" >&2; exit 1 ;; esac
echo "windows-clang: all green"
