#!/usr/bin/env bash
# After a run, ctest prints each skipped test's reason (tests/skip_reasons.cmake
# through the build's CTestCustom.cmake): a small project with that file, run
# by this ctest. Its tests, in this order: one that passes with a lone "[" in
# its output, one skipped by its "SKIP: " line, one by status 77 (its lines
# as a gtest's GTEST_SKIP() << "SKIP: ..." gives them), one that passes.
#
#   bash tests/tools/skip_reasons_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(skips NONE)
enable_testing()
add_test(NAME bracket COMMAND sh -c "printf '\\033[2J ['")
add_test(NAME by_line COMMAND sh -c "echo 'SKIP: tmux is not installed'")
set_tests_properties(by_line PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP: ")
add_test(NAME by_status COMMAND sh -c "echo '[ RUN      ] A.B'; echo 'SKIP: python3 is not installed'; exit 77")
set_tests_properties(by_status PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME last COMMAND sh -c "echo ok")
CMAKE
cmake -S "$tmp" -B "$tmp/b" >/dev/null
cp "$build/CTestCustom.cmake" "$tmp/b/"
fail() { echo "skip_reasons: $*" >&2; cat "$tmp/out" >&2; exit 1; }
for run in first second; do
  ctest --test-dir "$tmp/b" >"$tmp/out" 2>&1 || fail "ctest failed ($run run)"
  want=$'Skipped, and why:\n  by_line: tmux is not installed\n  by_status: python3 is not installed'
  got=$(sed -n "/^Skipped, and why:/,\$p" "$tmp/out" | sort)
  [ "$got" = "$(echo "$want" | sort)" ] || fail "the reasons of this run ($run) are not shown"
done
# A run without skips says nothing of them (not the last run's reasons).
ctest --test-dir "$tmp/b" -R 'bracket|last' >"$tmp/out" 2>&1 || fail "ctest failed"
! grep -q "Skipped, and why" "$tmp/out" || fail "reasons shown where none skipped"
echo "skip_reasons: ok"
