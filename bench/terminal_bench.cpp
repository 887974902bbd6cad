// The terminal's output path: one full screen of coloured GBK text, the
// colour changing at every cell (25 rows of 30 two-column cells, as a maze
// level's grid), from clear() to the bytes of the frame in a buffer.
//
//   ./build/terminal_bench
#include <benchmark/benchmark.h>

#include <string>

#include "platform/term/term_output.h"

namespace {

void frame(benchmark::State& state, bool utf8) {
  const char* cells[] = {"墙", "门", "我", "  ", "钥", "电"};
  qw::term::TermOutput out(utf8);
  out.set_size(30, 80);
  std::string bytes;
  for (auto _ : state) {
    out.clear();
    int n = 0;
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 30; ++c, ++n) {
        out.set_attr(1 + n % 14);  // never the colour of the cell before
        out.write(cells[n % 6]);
      }
      out.write("\n");
    }
    bytes.clear();
    out.take(bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes.size());
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrameUtf8(benchmark::State& state) { frame(state, true); }    // a UTF-8 locale: transcoded
void BM_FrameGbk(benchmark::State& state) { frame(state, false); }    // a GBK locale: passed
BENCHMARK(BM_FrameUtf8);
BENCHMARK(BM_FrameGbk);

}  // namespace

BENCHMARK_MAIN();
