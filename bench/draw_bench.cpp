// Drawing, with no input and no terminal: what the game's screens cost in
// the terminal backend's output path (colours, UTF-8, the synchronized
// frame), and the bytes that path would hand to write().
//
// BM_Level3Turn: one level 3 turn on its 12 x 12 grid. The console's key
// wait returns at once with the key already "held", so a turn is the level's
// own work and its drawing; reading keys, the chord window and the write()
// to a terminal are not in it (play_bench.py measures turns through the real
// game in a pty). The player walks back and forth between (1, 1) and (1, 2),
// so no event ends the level.
//
// BM_Level3TurnLanguage: the same turns in 简体, 繁體 and English (UTF-8).
//
// BM_NoticeBoard: the notice board showing a page made of N KiB of "L"
// markers (a banner line each) through the same output path, from opening
// the board (reading its files) to its frame for a blank terminal: the cost
// must grow linearly with N (flood_bench.py shows the same board through
// the real game).
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release && cmake --build build-rel -j6
//   ./build-rel/draw_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/term/term_output.h"
#include "shell/game.h"
#include "shell/lang.h"
#include "shell/state.h"

namespace qw {
namespace {

struct Enough {};  // thrown by the wait that would start one turn too many

class TurnConsole : public Console {
 public:
  // The terminal of the pty benchmarks: 40 rows of 100 columns.
  // The cursor hidden, as the main menu leaves it for every level.
  explicit TurnConsole(bool utf8) : out_(utf8) {
    out_.set_size(40, 100);
    out_.cursor(false);
  }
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
  void show_cursor(bool visible) override { out_.cursor(visible); }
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

// Level 3's turns (the loop of BM_Level3Turn) on a UTF-8 or GBK terminal.
void level3_turns(benchmark::State& state, bool utf8) {
  TurnConsole h(utf8);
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

void BM_Level3Turn(benchmark::State& state) { level3_turns(state, state.range(0) != 0); }
BENCHMARK(BM_Level3Turn)->Arg(1)->Arg(0)->ArgName("utf8")->Unit(benchmark::kMillisecond);

// The same turns in each language (0 简体, 1 繁體, 2 English), UTF-8: what
// the look-up of the hint line costs a turn (the grid's glyphs are never
// looked up).
void BM_Level3TurnLanguage(benchmark::State& state) {
  constexpr Language kLanguages[] = {Language::zh_Hans, Language::zh_Hant, Language::en};
  set_language(kLanguages[state.range(0)]);
  level3_turns(state, true);
  set_language(Language::zh_Hans);
}
BENCHMARK(BM_Level3TurnLanguage)->Arg(0)->Arg(1)->Arg(2)->ArgName("lang")->Unit(benchmark::kMillisecond);

// A working directory of its own holding strings/notice1.nvx of `kib` KiB
// of "L"; the board reads its pages from the working directory.
bool notice_dir(long kib) {
  char dir[] = "/tmp/qiwen-draw-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0 || mkdir("strings", 0700) != 0) return false;
  std::FILE* f = std::fopen("strings/notice1.nvx", "wb");
  if (f == nullptr) return false;
  const std::string page(static_cast<std::size_t>(kib) * 1024, 'L');
  bool ok = std::fwrite(page.data(), 1, page.size(), f) == page.size();
  return std::fclose(f) == 0 && ok;
}

void BM_NoticeBoard(benchmark::State& state) {
  char home[4096];
  if (getcwd(home, sizeof home) == nullptr || !notice_dir(state.range(0))) {
    state.SkipWithError("cannot make the notice file");
    return;
  }
  reset_state();
  long long bytes = 0;
  for (auto _ : state) {
    // A fresh terminal each time: the frame is the whole board, not what
    // changed since the board of the iteration before.
    TurnConsole h(true);
    install(&h);
    h.turns_left = 0;  // the board's own wait for a key ends the iteration
    try {
      notice(h);
    } catch (const Enough&) {
    }
    install(nullptr);
    bytes += h.bytes;
  }
  // The directory goes again.
  std::remove("strings/notice1.nvx");
  rmdir("strings");
  char dir[4096];
  if (getcwd(dir, sizeof dir) != nullptr && chdir(home) == 0) rmdir(dir);
  state.counters["KiB"] = static_cast<double>(state.range(0));
  state.counters["time/KiB"] = benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["bytes/frame"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
// The markers fill the page up to the board's read bound (256 KiB).
BENCHMARK(BM_NoticeBoard)->Arg(64)->Arg(128)->Arg(256)->ArgName("KiB")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qw

BENCHMARK_MAIN();
