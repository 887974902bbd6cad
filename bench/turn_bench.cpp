// The cost of one maze turn, from the key to the frame written, on level 3's
// 12 x 12 grid through the terminal backend's output path (colours, UTF-8,
// the synchronized frame), and the bytes the terminal gets per turn.
//
// The player walks back and forth between (1, 1) and (1, 2), so every turn
// redraws the whole screen and no event ends the level. The console's waits
// return at once; what a turn would write() is taken from the output path
// into a buffer.
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel -j6
//   ./build-rel/turn_bench
#include <benchmark/benchmark.h>

#include "platform/term/term_output.h"
#include "shell/game.h"
#include "shell/state.h"

namespace qw {
namespace {

struct Enough {};  // thrown by the wait that would start one turn too many

class TurnConsole : public Console {
 public:
  explicit TurnConsole(bool utf8) : out_(utf8) {}
  long long turns_left = 0, turns = 0, bytes = 0;

  void apply_attr(int a) override { out_.set_attr(a); }
  void write_text(std::string_view gbk) override { out_.write(gbk); }
  void clear_screen() override { out_.clear(); }
  void wait_key() override {
    frame_.clear();
    out_.take(frame_);
    bytes += static_cast<long long>(frame_.size());
    benchmark::DoNotOptimize(frame_.data());
    if (turns_left-- <= 0) throw Enough{};
    ++turns;
    right_ = !right_;
  }
  bool held(int vk) override { return vk == (right_ ? 'D' : 'A'); }
  void sleep_ms(long) override {}
  long long time_s() override { return 0; }
  void show_cursor(bool) override {}
  void message_box(std::string_view, std::string_view) override {}
  bool download(const std::string&, const std::string&) override { return false; }
  void open_url(const std::string&) override {}
  [[noreturn]] void quit(int, std::string_view) override { throw Enough{}; }

 protected:
  std::string read_line() override { return {}; }

 private:
  term::TermOutput out_;
  std::string frame_;
  bool right_ = false;
};

void BM_Level3Turn(benchmark::State& state) {
  TurnConsole h(state.range(0) != 0);
  install(&h);
  reset_state();
  cs[1] = 3;  // a replay: no intro
  c[1] = 2;
  constexpr long long kTurns = 1000;
  for (auto _ : state) {
    h.turns_left = kTurns;
    try {
      case3(h);
    } catch (const Enough&) {
    }
  }
  install(nullptr);
  state.counters["turn"] = benchmark::Counter(static_cast<double>(h.turns), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The first wait of each entry takes the entry's own screens too; per turn
  // that is one part in a thousand.
  state.counters["bytes/turn"] = static_cast<double>(h.bytes) / static_cast<double>(h.turns);
}
BENCHMARK(BM_Level3Turn)->Arg(1)->Arg(0)->ArgName("utf8")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qw

BENCHMARK_MAIN();
