// The scenes the real terminals are tried with (tests/e2e/real_terminals_test.sh):
// on a 40 x 100 terminal model the login, the main menu, both notice pages,
// level 1 played, level 7's first screens and the whole jet-pack course; in
// a window of 80 x 24 a notice page longer than it, level 7 too large for it
// (the size line, the window grown, the maze whole, shrunk during the maze,
// left by Ctrl+Z) and a pasted login line that wraps and scrolls. Drawn
// through the terminal output, every frame checked as the other Mirror
// tests check them. With QIWEN_SCENE_RECORD=DIR set, the bytes sent go to
// DIR/record and the checkpoints (where each frame ends in the record, the
// terminal's size then, what the model shows) to DIR/checkpoints.json, for
// the emulators.
#ifdef QIWEN_TERM_MODEL
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/screen_fit.h"
#include "shell/game.h"
#include "shell/state.h"
#include "support/flight.h"
#include "support/game_test.h"
#include "support/maze_test.h"
#include "term/model/mirror.h"

namespace qw {
namespace {

using namespace testing;

// A notice page of 60 lines, among them one that ends at the right edge of
// 80 columns and one whose wide character does not fit there (it wraps
// whole, the column left blank). No blanks: a blank is a line break.
std::string long_notice() {
  std::string t = "公告公告公告公告\n";
  for (int i = 0; i < 60; ++i) {
    std::string line = "第" + std::to_string(i) + "行公告";  // (GBK: a byte a cell)
    if (i == 55) line += std::string(80 - line.size(), 'x');                // 80 cells
    if (i == 56) line += std::string(79 - line.size(), 'x') + "墙墙墙";  // a wide character at column 79
    t += line + "\n";
  }
  return t;
}

// The rows a checkpoint shows, joined (UTF-8).
std::string shown(const term::Mirror::Checkpoint& k) {
  std::string all;
  for (const std::string& r : k.rows) all += r + "\n";
  return all;
}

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
    int rows, cols;  // the window it starts in
    std::function<void(term::Mirror&)> play;
    // What its frames show besides frames drawn right (none: nothing more).
    std::function<void(const std::vector<term::Mirror::Checkpoint>&)> shows = nullptr;
  };
  const std::filesystem::path notices = std::filesystem::path(QIWEN_SOURCE_DIR) / "strings";
  const Scene scenes[] = {
      {"login, menu, notices, level 1", 40, 100,
       [&](term::Mirror& t) {
         std::filesystem::copy(notices, "strings", std::filesystem::copy_options::recursive);
         t.line("00000").line("0");
         // The notice board (Ctrl+Z), its second page (D), back; chapter 1,
         // level 1: its story cut short (Ctrl+Z), some turns.
         route(t, "^Z D . 1 4 ^Z . . SSSDDDDDSDDSS");
         run([] { qw::main(); });
       }},
      {"level 7's first screens", 40, 100,
       [&](term::Mirror& t) {
         c[1] = 2;
         cs[1] = 6;
         shop[0] = 1;
         route(t, "^Z . . SSS D (DS) DDD");
         run([&] { case7(t); });
       }},
      {"the jet-pack course", 40, 100,
       [&](term::Mirror& t) {
         script_flight(t, plan([](int row) { return row >= 11; }));
         run([&] { case8(t); });
       }},
      {"a notice page longer than the window", 24, 80,
       [&](term::Mirror& t) {
         put_file("strings/notice1.nvx", long_notice());
         route(t, ".");
         run([&] { notice(t); });
       },
       [](const std::vector<term::Mirror::Checkpoint>& ks) {
         // Scrolled as the console's buffer: the last lines, the footer
         // on the row above the cursor's.
         const auto& rows = ks.back().rows;
         ASSERT_EQ(rows.size(), 24u);
         EXPECT_NE(rows[22].find(u8("按任意键返回首页")), std::string::npos) << shown(ks.back());
         EXPECT_NE(shown(ks.back()).find(u8("第59行公告")), std::string::npos);
         EXPECT_EQ(shown(ks.back()).find(u8("第0行公告")), std::string::npos) << "scrolled out";
       }},
      {"level 7 in a window too small, grown, shrunk", 24, 80,
       [&](term::Mirror& t) {
         c[1] = 2;
         cs[1] = 6;
         c[2] = 1;
         shop[0] = 1;
         t.resize(50, 30, 80);  // while the size line shows
         route(t, "SSS D (DS) DDD");
         t.resize(3000, 24, 80);  // during the maze's wait for a key
         t.hold({kVkControl, 'Z'}, 4000, 100);  // leaves while the size line shows
         EXPECT_TRUE(run([&] { case7(t); })) << "Ctrl+Z left the level";
       },
       [](const std::vector<term::Mirror::Checkpoint>& ks) {
         const std::string line = u8(size_line(60, 29, 80, 24));
         ASSERT_GE(ks.size(), 4u);
         EXPECT_EQ(ks.front().rows.size(), 24u);
         EXPECT_EQ(shown(ks.front()), line + "\n" + std::string(23, '\n')) << "the size line alone";
         EXPECT_EQ(ks[1].rows.size(), 30u);
         EXPECT_NE(shown(ks[1]).find(u8("剩余弹药")), std::string::npos) << "drawn whole once grown";
         EXPECT_EQ(shown(ks.back()), line + "\n" + std::string(23, '\n')) << "shrunk: the size line again";
       }},
      {"a pasted login line that wraps and scrolls", 24, 80,
       [&](term::Mirror& t) {
         std::string paste = "00000";
         for (int i = 0; i < 1000; ++i) paste += "7码";  // 3005 cells: 38 rows, wide characters at the edge
         t.line(paste).line("0");
         run([] { qw::main(); });
       },
       [](const std::vector<term::Mirror::Checkpoint>& ks) {
         bool scrolled = false;  // a frame of the echo alone, the login's lines gone
         for (const auto& k : ks) {
           const std::string all = shown(k);
           scrolled = scrolled || (all.find(u8("离线登录")) == std::string::npos && all.find(u8("7码7")) != std::string::npos);
         }
         EXPECT_TRUE(scrolled);
         EXPECT_NE(shown(ks.back()).find(u8("请选择想要游玩的章节")), std::string::npos) << "on to the main menu";
       }},
  };
  std::string record, checkpoints;
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    reset_state();
    term::Mirror t(scene.rows, scene.cols);
    t.window(scene.rows, scene.cols);
    install(&t);
    scene.play(t);
    install(&s);
    EXPECT_EQ(t.mismatch(), "");
    EXPECT_FALSE(t.checkpoints().empty());
    if (scene.shows) scene.shows(t.checkpoints());
    for (const auto& k : t.checkpoints()) {
      checkpoints += checkpoints.empty() ? "\n" : ",\n";
      checkpoints += "{\"scene\": " + json(scene.name) + ", \"offset\": " + std::to_string(record.size() + k.offset) +
                     ", \"cols\": " + std::to_string(k.cols) + ", \"rows\": [";
      for (std::size_t r = 0; r < k.rows.size(); ++r) checkpoints += (r ? ", " : "") + json(k.rows[r]);
      checkpoints += "]}";
    }
    // Each scene starts from a blank screen: one record for all.
    record += t.record();
  }
  const char* dir = std::getenv("QIWEN_SCENE_RECORD");
  if (!dir) return;
  std::ofstream(std::filesystem::path(dir) / "record", std::ios::binary) << record;
  // The terminal starts at the first scene's size; a checkpoint at another
  // size is shown at its own, the terminal resized before its bytes.
  std::ofstream(std::filesystem::path(dir) / "checkpoints.json", std::ios::binary)
      << "{\"rows\": " << scenes[0].rows << ", \"cols\": " << scenes[0].cols << ", \"checkpoints\": [" << checkpoints
      << "\n]}\n";
}

}  // namespace
}  // namespace qw
#endif
