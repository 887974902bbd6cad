#!/usr/bin/env bash
# Clang with LLVM's C++ library, libc++ (what Apple clang uses; the nearest
# this machine gets to a Mac's compiler): the game, the tests and GoogleTest
# (built from its sources: Debian's libgtest is built for libstdc++), warnings
# as errors, every test, the end-to-end ones included (ci_e2e_later: after
# the other steps, alone).
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/lib.sh

need=()
command -v clang++ >/dev/null || need+=(clang)
command -v python3 >/dev/null || need+=(python3)
[ -e /usr/include/c++/v1/vector ] || [ -n "$(ls /usr/lib/llvm-*/include/c++/v1/vector 2>/dev/null)" ] ||
  need+=(libc++-dev libc++abi-dev)
[ -e /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v tmux >/dev/null || need+=(tmux)
ci_install libcxx "${need[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
build=build-libcxx

echo "libcxx: build ($(clang++ --version | head -1), -stdlib=libc++)"
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-stdlib=libc++ -Werror" -DQIWEN_GTEST_SOURCE=/usr/src/googletest -DQIWEN_TESTS=ON \
  -DQIWEN_BENCH=OFF $(ci_launcher) >/dev/null
cmake --build "$build" -j"$jobs"
ldd "$build/qiwen" | grep -q 'libc++\.so' || { echo "libcxx: qiwen is not linked with libc++" >&2; exit 1; }
if ldd "$build/qiwen" "$build/game_tests" "$build/native_tests" | grep -q 'libstdc++'; then
  echo "libcxx: something links libstdc++ too" >&2
  exit 1
fi

echo "libcxx: unit tests"
ctest --test-dir "$build" --output-on-failure -j"$jobs" -LE e2e
ci_e2e_later "$build"
echo "libcxx: all green"
