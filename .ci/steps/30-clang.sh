#!/usr/bin/env bash
# Clang: builds the game, the tests and the benchmarks with clang++ (the
# literals go through cmake/gbk-literals.cmake's GBK copies), warnings as
# errors, and runs the game and native tests (the end-to-end tests ran with
# the GCC build already).
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
command -v clang++ >/dev/null || need+=(clang)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  echo "clang: installing ${need[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

echo "clang: build ($(clang++ --version | head -1))"
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-Werror "${launcher[@]}" >/dev/null
cmake --build build-clang -j"$jobs"

echo "clang: game and native tests"
ctest --test-dir build-clang --output-on-failure -j"$jobs" -LE e2e
echo "clang: all green"
