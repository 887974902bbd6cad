#!/usr/bin/env bash
# Clang: builds the game, the tests and the benchmarks with clang++ (the
# literals go through cmake/gbk-literals.cmake's GBK copies), warnings as
# errors, and runs the game and native tests (the end-to-end tests ran with
# the GCC build already).
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/lib.sh

need=()
command -v clang++ >/dev/null || need+=(clang)
command -v python3 >/dev/null || need+=(python3)
ci_install clang "${need[@]}"

jobs=$(nproc 2>/dev/null || echo 2)

echo "clang: build ($(clang++ --version | head -1))"
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-Werror -DQIWEN_TESTS=ON $(ci_launcher) >/dev/null
cmake --build build-clang -j"$jobs"

echo "clang: game and native tests"
ctest --test-dir build-clang --output-on-failure -j"$jobs" -LE e2e
echo "clang: all green"
