// The cost of a frame of the jet-pack flight (level 8) through the Console
// interface: time to draw, bytes and calls per frame, and the spread of the
// draw times, which is the spread of the frame periods (each period is the
// 0.1 s wait plus the draw).
//
// The console here counts what the game asks of it and throws it away; its
// waits return at once and it sleeps no real time, so the figures are the
// game's own share of a frame. A terminal backend adds its own encoding and
// write on top: run this against it by swapping the console below.
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel -j6
//   ./build-rel/jetpack_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "shell/game.h"

namespace qw {
namespace {

// Nanoseconds on the clock. (<chrono> does not compile with GBK as the
// execution character set: its "\u00b5s" suffix has no GBK form.)
double now_ns() {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// Counts the frame's bytes and calls; holds W the way a player who keeps
// between rows 8 and 11 would, so the flight runs the whole course.
class CountingConsole : public Console {
 public:
  // Per flight.
  long long bytes = 0, writes = 0, attrs = 0, frames = 0;
  std::vector<double> draw_ns;  // from a frame's clear to its wait
  double first_frame = 0;

  void reset() {
    bytes = writes = attrs = frames = 0;
    moves_ = 0;
    clears_ = 0;
    draw_ns.clear();
  }

  void set_attr(int) override {
    if (counting()) ++attrs;
  }
  void write(std::string_view gbk) override {
    if (!counting()) return;
    ++writes;
    bytes += static_cast<long long>(gbk.size());
  }
  void clear() override {
    ++clears_;
    if (counting()) {
      if (frames == 0) first_frame = now_ns();
      ++frames;
      drawing_since_ = now_ns();
    }
  }
  void wait_key() override { end_of_draw(); }
  bool held(int vk) override {
    // The step of frame k: W at k = 5, 9, 13, ... (row 11 each time).
    return vk == 'W' && moves_ >= 5 && moves_ % 4 == 1;
  }
  void sleep_ms(long ms) override {
    if (!counting()) return;  // the story's typewriter
    if (ms == 100) {
      if (moves_ > 0) end_of_draw();  // the first frame ended at its wait
      ++moves_;
    }
  }
  long long time_s() override { return 0; }
  void show_cursor(bool) override {}
  void message_box(std::string_view, std::string_view) override {}
  bool download(const std::string&, const std::string&) override { return false; }
  void open_url(const std::string&) override {}
  [[noreturn]] void quit(int, std::string_view) override { std::abort(); }

 protected:
  std::string read_line() override { return {}; }

 private:
  // Screen 1 is the story; the frames come after it.
  bool counting() const { return clears_ >= 2; }
  void end_of_draw() {
    draw_ns.push_back(now_ns() - drawing_since_);
  }
  int clears_ = 0;
  long long moves_ = 0;
  double drawing_since_ = 0;
};

// One whole flight per iteration; the time is that of its frames only.
void BM_JetpackFlight(benchmark::State& state) {
  CountingConsole h;
  install(&h);
  long long frames = 0, bytes = 0, writes = 0, attrs = 0;
  std::vector<double> draws;
  for (auto _ : state) {
    h.reset();
    case8(h);
    const double ns = now_ns() - h.first_frame;
    state.SetIterationTime(ns / 1e9);
    frames += h.frames;
    bytes += h.bytes;
    writes += h.writes;
    attrs += h.attrs;
    draws.insert(draws.end(), h.draw_ns.begin(), h.draw_ns.end());
  }
  install(nullptr);
  if (frames == 0 || draws.empty()) return;
  const auto per_frame = [&](long long n) { return static_cast<double>(n) / static_cast<double>(frames); };
  state.counters["frames/flight"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["bytes/frame"] = per_frame(bytes);
  state.counters["writes/frame"] = per_frame(writes);
  state.counters["attrs/frame"] = per_frame(attrs);
  state.counters["frame"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The spread of the draw times: the frame period is 100 ms plus these.
  std::sort(draws.begin(), draws.end());
  auto at = [&](double q) { return draws[static_cast<std::size_t>(q * static_cast<double>(draws.size() - 1))]; };
  state.counters["draw_p50_ns"] = at(0.5);
  state.counters["draw_p99_ns"] = at(0.99);
  state.counters["draw_max_ns"] = draws.back();
}
BENCHMARK(BM_JetpackFlight)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qw

BENCHMARK_MAIN();
