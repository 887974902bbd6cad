// The terminal's output path: one full screen of coloured GBK text, the
// colour changing at every cell (25 rows of 30 two-column cells, as a maze
// level's grid), from clear() to the bytes of the frame in a buffer.
//
// The output sends only what differs from the frame the terminal shows, so
// drawing the same screen again sends nothing. Two cases, each the screen
// drawn anew per iteration:
//   BM_Redraw*: the terminal's content is unknown (invalidate(): the first
//               frame, a resize, after a stop): every cell is sent.
//   BM_AllCellsChange*: the terminal shows the screen before, and every
//               cell of the new one holds another character (two sets of
//               glyphs in turn, the colours kept; no row is the one before
//               moved sideways, which the output would send as a shift):
//               the difference is every cell.
//
//   ./build-rel/terminal_bench
#include <benchmark/benchmark.h>

#include <string>

#include "platform/term/term_output.h"

namespace {

void draw(qw::term::TermOutput& out, int set) {
  const char* cells[2][6] = {{"墙", "门", "我", "  ", "钥", "电"}, {"樯", "石", "怪", "刺", "光", "弹"}};
  out.clear();
  int n = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 30; ++c, ++n) {
      out.set_attr(1 + n % 14);  // never the colour of the cell before
      out.write(cells[set][n % 6]);
    }
    out.write("\n");
  }
}

void frames(benchmark::State& state, bool utf8, bool redraw) {
  qw::term::TermOutput out(utf8);
  out.set_size(30, 80);
  std::string bytes;
  double sent = 0;
  int set = 0;
  for (auto _ : state) {
    if (redraw)
      out.invalidate();
    else
      set = 1 - set;  // another character in every cell
    draw(out, set);
    bytes.clear();
    out.take(bytes);
    sent += static_cast<double>(bytes.size());
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes_per_frame"] = sent / static_cast<double>(state.iterations());
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// UTF-8 locale: transcoded; GBK locale: passed as they are.
void BM_RedrawUtf8(benchmark::State& state) { frames(state, true, true); }
void BM_RedrawGbk(benchmark::State& state) { frames(state, false, true); }
void BM_AllCellsChangeUtf8(benchmark::State& state) { frames(state, true, false); }
void BM_AllCellsChangeGbk(benchmark::State& state) { frames(state, false, false); }
BENCHMARK(BM_RedrawUtf8);
BENCHMARK(BM_RedrawGbk);
BENCHMARK(BM_AllCellsChangeUtf8);
BENCHMARK(BM_AllCellsChangeGbk);

}  // namespace

BENCHMARK_MAIN();
