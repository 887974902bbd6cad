#!/usr/bin/env bash
# cmake/gbk-literals.cmake in a small project built with clang: the literals
# of a source (compiled by two targets) and of a header are GBK; an edited
# header is converted again; a header moved to another include directory
# leaves no copy behind to be found instead of it. Skips (77) without
# clang++.
#
#   bash tests/tools/gbk_build_test.sh REPO
set -euo pipefail
repo=$(cd "$1" && pwd)
command -v clang++ >/dev/null || { echo "SKIP: clang++ is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
p=$tmp/project
mkdir -p "$p/first" "$p/second"
cat >"$p/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.20)
project(gbk_build CXX)
set(CMAKE_CXX_STANDARD 20)
include($repo/cmake/gbk-literals.cmake)
add_executable(show main.cpp)
target_include_directories(show PRIVATE first second)
add_executable(again main.cpp)  # one source in two targets
target_include_directories(again PRIVATE first second)
CMAKE
cat >"$p/main.cpp" <<'CPP'
#include <cstdio>
#include <initializer_list>
#include "texts.h"
int main() {
  for (const char* s : {"墙", kText})
    for (const char* c = s; *c; ++c) std::printf("%02X", static_cast<unsigned char>(*c));
  std::printf("\n");
}
CPP
echo 'inline const char* kText = "门";' >"$p/first/texts.h"

fail() { echo "gbk_build: $*" >&2; exit 1; }
build() { cmake --build "$tmp/build" -j4 >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; fail "the build failed"; }; }
expect() {
  local got program
  for program in show again; do
    got=$("$tmp/build/$program")
    [ "$got" = "$1" ] || fail "$2: $program shows $got, not $1"
  done
}

cmake -S "$p" -B "$tmp/build" -DCMAKE_CXX_COMPILER=clang++ >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; fail "configure"; }
build
expect C7BDC3C5 "a source's literal and a header's"

echo 'inline const char* kText = "我";' >"$p/first/texts.h"
touch -d '+2 seconds' "$p/first/texts.h"  # newer than its copy, however coarse the clock
build
expect C7BDCED2 "after the header was edited"

mv "$p/first/texts.h" "$p/second/texts.h"
echo 'inline const char* kText = "电";' >"$p/second/texts.h"
build
[ ! -e "$tmp/build/gbk/first/texts.h" ] || fail "the moved header's old copy is still there"
expect C7BDB5E7 "after the header moved"
echo "gbk_build: all green"
