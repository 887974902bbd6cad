// The cost of a frame of the jet-pack flight (level 8) through the Console
// interface: time to draw, bytes and calls per frame, and the spread of the
// draw times, which is the spread of the frame periods (each period is the
// 0.1 s wait plus the draw).
//
// The console here sends what the game draws through the terminal
// backend's output path (colours, UTF-8, the synchronized frame) into a
// buffer and counts it; its waits return at once and it sleeps no real time,
// so the figures are the cost of a frame short of the write() itself.
// BM_JetpackPacing types the story and flies once with real sleeps, the
// way the console core sleeps (the frame goes out, then the wait for the
// pacer's deadline on the same clock with the same polls), and measures
// the frame periods and how far story and flight are from their timers; play_bench.py measures
// them as a terminal sees them, through the real game in a pty.
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel -j6
//   ./build-rel/jetpack_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include <poll.h>
#include <time.h>

#include "platform/posix/io.h"
#include "platform/term/pacer.h"
#include "platform/term/term_output.h"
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

// The terminal backend's clock.
using posix::now_ms;

// Counts the frame's bytes and calls; holds W the way a player who keeps
// between rows 8 and 11 would, so the flight runs the whole course.
class CountingConsole : public Console {
 public:
  // Per flight.
  long long bytes = 0, writes = 0, attrs = 0, frames = 0, term_bytes = 0;
  bool real_sleep = false;            // sleep for real, as the terminal does
  bool paced = true;                  // against the pacer's deadlines (false: each from its start)
  std::vector<double> period_ns;      // from one frame's wait to the next
  std::vector<double> draw_ns;  // from a frame's clear to its wait
  double first_frame = 0;

  void reset() {
    bytes = writes = attrs = frames = term_bytes = 0;
    period_ns.clear();
    last_wait_ = 0;
    story_asked_ms = 0;
    story_real_ns = 0;
    pacer_.restart();
    moves_ = 0;
    clears_ = 0;
    draw_ns.clear();
  }

  void apply_attr(int a) override {
    out_.set_attr(a);
    if (counting()) ++attrs;
  }
  void write_text(std::string_view gbk) override {
    out_.write(gbk);
    if (!counting()) return;
    ++writes;
    bytes += static_cast<long long>(gbk.size());
  }
  void clear_screen() override {
    out_.clear();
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
    flush();
    if (!counting()) {  // the story's typewriter
      if (real_sleep) {
        if (story_asked_ms == 0) story_from_ = now_ns();
        story_asked_ms += ms;
        sleep_paced(ms);
        story_real_ns = now_ns() - story_from_;
      }
      return;
    }
    if (ms == 100) {
      if (moves_ > 0) end_of_draw();  // the first frame ended at its wait
      ++moves_;
      if (real_sleep) {
        const double t = now_ns();
        if (last_wait_ > 0) period_ns.push_back(t - last_wait_);
        last_wait_ = t;
        sleep_paced(ms);
      }
    }
  }
  // The story's sleeps, asked for and as they really took (from the first
  // sleep's start to the last one's end).
  long long story_asked_ms = 0;
  double story_real_ns = 0;
  long long time_s() override { return 0; }
  void show_cursor(bool visible) override { out_.cursor(visible); }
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
    flush();
    draw_ns.push_back(now_ns() - drawing_since_);
  }
  // What the terminal would write() at this moment.
  void flush() {
    frame_.clear();
    out_.take(frame_);
    if (counting()) term_bytes += static_cast<long long>(frame_.size());
  }
  term::TermOutput out_ = hidden();
  // The cursor hidden, as the main menu leaves it for every level.
  static term::TermOutput hidden() {
    term::TermOutput o(true);
    o.cursor(false);
    return o;
  }
  std::string frame_;
  // As the console core sleeps (TermConsole::sleep_ms): a deadline from
  // the pacer in whole milliseconds of the monotonic clock, and polls for
  // what is left of it until the clock reaches it.
  void sleep_paced(long ms) {
    const long long until = paced ? pacer_.deadline(now_ms(), ms) : now_ms() + ms;
    for (long long n = now_ms(); n < until; n = now_ms()) poll(nullptr, 0, static_cast<int>(until - n));
  }
  term::Pacer pacer_;
  double story_from_ = 0;
  double last_wait_ = 0;
  int clears_ = 0;
  long long moves_ = 0;
  double drawing_since_ = 0;
};

// One whole flight per iteration; the time is that of its frames only.
void BM_JetpackFlight(benchmark::State& state) {
  CountingConsole h;
  install(&h);
  long long frames = 0, bytes = 0, writes = 0, attrs = 0, term_bytes = 0;
  std::vector<double> draws;
  for (auto _ : state) {
    h.reset();
    case8(h);
    const double ns = now_ns() - h.first_frame;
    state.SetIterationTime(ns / 1e9);
    frames += h.frames;
    bytes += h.bytes;
    term_bytes += h.term_bytes;
    writes += h.writes;
    attrs += h.attrs;
    draws.insert(draws.end(), h.draw_ns.begin(), h.draw_ns.end());
  }
  install(nullptr);
  if (frames == 0 || draws.empty()) return;
  const auto per_frame = [&](long long n) { return static_cast<double>(n) / static_cast<double>(frames); };
  state.counters["frames/flight"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["bytes/frame"] = per_frame(bytes);
  state.counters["term_bytes/frame"] = per_frame(term_bytes);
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

// One flight with real 100 ms sleeps: the spread of the frame periods.
void BM_JetpackPacing(benchmark::State& state) {
  CountingConsole h;
  h.real_sleep = true;
  h.paced = state.range(0) != 0;
  install(&h);
  std::vector<double> periods;
  for (auto _ : state) {
    h.reset();
    case8(h);
    periods = h.period_ns;
  }
  install(nullptr);
  if (periods.empty()) return;
  std::sort(periods.begin(), periods.end());
  auto at = [&](double q) { return periods[static_cast<std::size_t>(q * static_cast<double>(periods.size() - 1))] / 1e6; };
  double sum = 0;
  for (double p : periods) sum += p;
  state.counters["periods"] = static_cast<double>(periods.size());
  state.counters["period_min_ms"] = periods.front() / 1e6;
  state.counters["period_p50_ms"] = at(0.5);
  state.counters["period_p99_ms"] = at(0.99);
  state.counters["period_max_ms"] = periods.back() / 1e6;
  state.counters["period_mean_ms"] = sum / static_cast<double>(periods.size()) / 1e6;
  // Over the whole flight and the whole story: how far the real time is
  // from the timers' (100 ms a frame; the typewriter's 30 ms a byte and
  // its pauses), in percent.
  state.counters["flight_slow_%"] = (sum / static_cast<double>(periods.size()) / 1e6 / 100.0 - 1) * 100;
  state.counters["story_asked_ms"] = static_cast<double>(h.story_asked_ms);
  state.counters["story_slow_%"] = (h.story_real_ns / 1e6 / static_cast<double>(h.story_asked_ms) - 1) * 100;
}
// paced:1 as the console sleeps; paced:0 each sleep a period from its own
// start, the way it slept before, for comparison.
BENCHMARK(BM_JetpackPacing)->Arg(1)->Arg(0)->ArgName("paced")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qw

BENCHMARK_MAIN();
