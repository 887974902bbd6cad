#!/usr/bin/env bash
# Fuzzing: builds the fuzz targets of fuzz/ with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for a short
# bounded time from its committed seed corpus (fuzz/corpus/NAME, copied: the
# run adds nothing to the tree). A crash, a failed property or a hang fails
# the step, and the log names the saved input that caused it. The README's
# "Fuzzing" section says how to run them longer.
set -euo pipefail
cd "$(dirname "$0")/../.."
src=$PWD
seconds=${QIWEN_FUZZ_SECONDS:-20}

. .ci/lib.sh

# libFuzzer is in the compiler's runtime package (libclang-rt-NN-dev).
fuzzer_runtime() {
  local rt
  rt=$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a
  [ -e "$rt" ] || echo "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
}
need=()
command -v clang++ >/dev/null || need+=(clang)
command -v python3 >/dev/null || need+=(python3)
ci_install fuzz "${need[@]}"
ci_install fuzz $(fuzzer_runtime)

jobs=$(nproc 2>/dev/null || echo 2)

echo "fuzz: build"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIWEN_FUZZ=ON \
  -DQIWEN_TESTS=OFF -DQIWEN_BENCH=OFF $(ci_launcher) >/dev/null
cmake --build build-fuzz -j"$jobs"

# Every target at once, each on one core, each with its own log in the
# build tree (build-fuzz/logs), run from there: whatever libFuzzer writes of
# its own accord (fuzz-N.log with -jobs) lands there too, never in the tree.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$src/build-fuzz/artifacts
logs=$src/build-fuzz/logs
mkdir -p "$artifacts" "$logs"
names=()
for corpus in fuzz/corpus/*/; do
  name=$(basename "$corpus")
  [ -x "build-fuzz/fuzz_$name" ] || { echo "fuzz: no target fuzz/$name.cpp for $corpus" >&2; exit 1; }
  names+=("$name")
done
for src_file in fuzz/*.cpp; do
  name=$(basename "$src_file" .cpp)
  [ -d "fuzz/corpus/$name" ] || { echo "fuzz: fuzz/$name.cpp has no seed corpus fuzz/corpus/$name" >&2; exit 1; }
done
echo "fuzz: ${names[*]}, ${seconds} s each"
pids=()
for name in "${names[@]}"; do
  mkdir -p "$work/$name"
  cp -r "fuzz/corpus/$name/." "$work/$name/"
  (cd "$logs" && UBSAN_OPTIONS=print_stacktrace=1 "$src/build-fuzz/fuzz_$name" -max_total_time="$seconds" \
    -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
    "$work/$name" >"$logs/$name.log" 2>&1) &
  pids+=($!)
done
failed=0
for k in "${!names[@]}"; do
  name=${names[$k]}
  if wait "${pids[$k]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$name.log")
    echo "  $name: ${runs:-?} runs, no failure"
  else
    failed=1
    echo "fuzz: $name FAILED; its log:" >&2
    tail -n 60 "$logs/$name.log" >&2
    saved=$(sed -n 's/.*Test unit written to //p' "$logs/$name.log")
    echo "fuzz: $name: the input is saved in ${saved:-$artifacts}" >&2
    echo "fuzz: replay it with build-fuzz/fuzz_$name ${saved:-<file>}" >&2
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "fuzz: all green"
