#!/usr/bin/env bash
# Benchmarks, a short run of each, so that they keep working as the game
# changes: the in-process ones for a few iterations, the pty scripts with a
# few turns and one run a size, on the main build of .ci/run. The step fails
# only when a benchmark cannot run (a screen it waits for never comes, a
# crash); it judges no figure: the README's table is measured on purpose,
# not on a CI machine busy with other work.
# ci: after-tests (it runs the main build's programs)
set -euo pipefail
cd "$(dirname "$0")/../.."

. .ci/lib.sh

need=()
command -v python3 >/dev/null || need+=(python3)
# ncursesw, for play_bench.py's references (bench/ncurses_frames.c,
# bench/ncurses_turns.c); valgrind for its instructions per turn.
[ -e /usr/include/ncursesw/curses.h ] || need+=(libncurses-dev)
command -v valgrind >/dev/null || need+=(valgrind)
ci_install bench "${need[@]}"

build=build
if [ ! -x "$build/ncurses_frames" ] || [ ! -x "$build/ncurses_turns" ]; then
  # Installed after the main build was configured: configure again to find it.
  cmake -S . -B "$build" >/dev/null
  cmake --build "$build" --target ncurses_frames ncurses_turns syscall_floor
fi
for exe in qiwen terminal_bench draw_bench jetpack_bench syscall_floor ncurses_frames ncurses_turns; do
  [ -x "$build/$exe" ] || { echo "bench: $build/$exe was not built" >&2; exit 1; }
done

echo "bench: in process"
"$build/terminal_bench" --benchmark_min_time=0.01
"$build/draw_bench" --benchmark_min_time=0.01
"$build/jetpack_bench" --benchmark_filter=Flight --benchmark_min_time=0.01

echo "bench: the real game in a pty"
python3 bench/startup.py "$build/qiwen" 3
# The game beside ncurses and beside the system calls' floor; its
# instructions per turn.
python3 bench/play_bench.py "$build/qiwen" 4
python3 bench/play_bench.py "$build/qiwen" 2 callgrind
python3 bench/flood_bench.py "$build/qiwen" all 60 1
echo "bench: all ran"
