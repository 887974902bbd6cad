// The scenes the real terminals are tried with (tests/e2e/real_terminals_test.sh):
// the login, the main menu, both notice pages, level 1 played, level 7's
// first screens and the whole jet-pack course, drawn through the terminal
// output on a 40 x 100 terminal model, every frame checked as the other
// Mirror tests check them. With QIWEN_SCENE_RECORD=DIR set, the bytes sent
// go to DIR/record and the checkpoints (where each frame ends in the record,
// what the model then shows) to DIR/checkpoints.json, for the emulators.
#ifdef QIWEN_TERM_MODEL
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "shell/game.h"
#include "shell/state.h"
#include "support/flight.h"
#include "support/game_test.h"
#include "support/maze_test.h"
#include "term/model/mirror.h"

namespace qw {
namespace {

using namespace testing;

constexpr int kRows = 40, kCols = 100;

// A JSON string: UTF-8 as it is, quotes, backslashes and controls escaped.
std::string json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[ch >> 4];
      out += hex[ch & 15];
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out + '"';
}

using SceneRecord = GameTest;

TEST_F(SceneRecord, TheScenesForTheRealTerminalsShowFrameByFrameAsDrawnWhole) {
  struct Scene {
    const char* name;
    std::function<void(term::Mirror&)> play;
  };
  const std::filesystem::path notices = std::filesystem::path(QIWEN_SOURCE_DIR) / "strings";
  const Scene scenes[] = {
      {"login, menu, notices, level 1",
       [&](term::Mirror& t) {
         std::filesystem::copy(notices, "strings", std::filesystem::copy_options::recursive);
         t.line("00000").line("0");
         // The notice board (Ctrl+Z), its second page (D), back; chapter 1,
         // level 1: its story cut short (Ctrl+Z), some turns.
         route(t, "^Z D . 1 4 ^Z . . SSSDDDDDSDDSS");
         run([] { qw::main(); });
       }},
      {"level 7's first screens",
       [&](term::Mirror& t) {
         c[1] = 2;
         cs[1] = 6;
         shop[0] = 1;
         route(t, "^Z . . SSS D (DS) DDD");
         run([&] { case7(t); });
       }},
      {"the jet-pack course",
       [&](term::Mirror& t) {
         script_flight(t, plan([](int row) { return row >= 11; }));
         run([&] { case8(t); });
       }},
  };
  std::string record, checkpoints;
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    reset_state();
    term::Mirror t(kRows, kCols);
    install(&t);
    scene.play(t);
    install(&s);
    EXPECT_EQ(t.mismatch(), "");
    EXPECT_GT(t.checkpoints().size(), 5u);
    for (const auto& k : t.checkpoints()) {
      checkpoints += checkpoints.empty() ? "\n" : ",\n";
      checkpoints += "{\"scene\": " + json(scene.name) + ", \"offset\": " + std::to_string(record.size() + k.offset) +
                     ", \"rows\": [";
      for (std::size_t r = 0; r < k.rows.size(); ++r) checkpoints += (r ? ", " : "") + json(k.rows[r]);
      checkpoints += "]}";
    }
    // Each scene starts from a blank screen: one record for all.
    record += t.record();
  }
  const char* dir = std::getenv("QIWEN_SCENE_RECORD");
  if (!dir) return;
  std::ofstream(std::filesystem::path(dir) / "record", std::ios::binary) << record;
  std::ofstream(std::filesystem::path(dir) / "checkpoints.json", std::ios::binary)
      << "{\"rows\": " << kRows << ", \"cols\": " << kCols << ", \"checkpoints\": [" << checkpoints << "\n]}\n";
}

}  // namespace
}  // namespace qw
#endif
