// Replays played: a game recorded and played back frame for frame, with
// another site, the message box, a cut file, a failed write, a typed line
// key by key, a playback that goes another way, and every recorded real
// play under tests/replays/ played back in virtual time.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "platform/files.h"
#include "platform/input_log.h"
#include "platform/replay/player.h"
#include "platform/replay/digest.h"
#include "platform/replay/recorder.h"
#include "shell/game.h"
#include "shell/prims.h"
#include "shell_support.h"
#include "shell/state.h"
#include "support/game_test.h"

namespace qw {
namespace {

using testing::GameTest;
using testing::u8;
namespace fs = std::filesystem;

// Where the tests run from: the source tree (before a fixture moves away).
const fs::path kSourceDir = fs::current_path();

const char kHead[] = "qiwen-replay 1\nversion v9\n";
const char kSite[] = "http://127.0.0.1:9";

std::string file_text(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

// --- recording and playing ---------------------------------------------------------

class ReplayTest : public GameTest {
 protected:
  // Plays the scripted session in s through the whole game (or `game`),
  // recording it.
  std::string record(const std::function<void()>& game = [] { qw::main(); }) {
    std::string text;
    replay::Header h;
    h.version = "v9";
    replay::Writer w([&text](std::string_view b) { text += b; return std::string(); }, h);
    replay::Recorder rec(s, w, [this] { return s.now(); });
    {
      ScriptRun installed(rec);
      try {
        game();
      } catch (const ScriptEnd&) {
      } catch (const ScriptExit&) {
      }
    }
    install(&s);
    return text;
  }

  struct Played {
    int status = -1;
    std::string farewell;
    std::unique_ptr<Script> out = std::make_unique<Script>();
    std::size_t played = 0, events = 0;
  };
  // Plays a replay back on a scripted console of its own, from a fresh game.
  static Played play(const std::string& text, const std::function<void()>& game = [] { qw::main(); }) {
    Played r;
    replay::Parsed p = replay::parse(text);
    if (!p.replay) throw std::runtime_error(p.error.message());
    r.events = static_cast<std::size_t>(std::count_if(p.replay->events.begin(), p.replay->events.end(),
                                                      [](const replay::Event& e) { return !replay::is_raw(e.kind); }));
    reset_state();
    replay::Player player(*r.out, std::move(*p.replay), 1.0, false);
    {
      ScriptRun installed(player);
      try {
        game();
        player.quit(0, "");  // as main does when the game returns
      } catch (const ScriptExit& e) {
        r.status = e.status;
        r.farewell = e.farewell;
      } catch (const ScriptEnd&) {
      }
    }
    r.played = player.played();
    return r;
  }

  // A session that reaches most of what a replay holds: typed lines, the
  // clock, waits, held keys (a chord held over a span), the save.
  void session() {
    s.line("00000").line("0");
    s.press('9').press('X');  // the achievement list, closed
    s.hold({'S'}, 5000, 300);  // the shop, left
    s.press('X');
    s.press('0');  // the save
  }

  static std::string texts(const Script& t) {
    std::string all;
    for (const Screen& sc : t.screens()) {
      all += "---\n";
      for (const Piece& p : sc.runs()) all += "[" + std::to_string(p.attr) + "]" + p.text;
    }
    return all;
  }
};

TEST_F(ReplayTest, APlaybackDrawsEveryScreenAsRecorded) {
  session();
  const std::string text = record();
  Played r = play(text);
  EXPECT_EQ(r.status, 0) << r.farewell;
  EXPECT_EQ(r.farewell, "回放结束 (the replay is over)\n");
  EXPECT_EQ(r.played, r.events) << text;
  EXPECT_EQ(u8(texts(*r.out)), u8(texts(s)));
  EXPECT_GT(s.clears(), 4);
  // What was asked of the player came from the file: nothing was typed or
  // pressed on the console that showed it.
  EXPECT_EQ(r.out->waits(), 0);
  EXPECT_TRUE(r.out->downloads().empty());
  // The frames came at the recorded times (the clock only moved on the
  // console's sleeps).
  EXPECT_EQ(r.out->now(), s.now()) << text;
}

// The typewriter: one byte at a time with a sleep after each, a character's
// lead byte showing nothing until its trail comes; Ctrl+Z held cuts it short.
TEST_F(ReplayTest, AStoryTypedOutPlaysBackByteForByte) {
  for (bool cut : {false, true}) {
    s = Script();
    if (cut) s.hold({kVkControl, 'Z'}, 200, 100);
    auto story = [] {
      print("你好 世界*再见,abc", con());
      con().wait_key();
    };
    s.press('X');
    const std::string text = record(story);
    Played r = play(text, story);
    EXPECT_EQ(r.status, 0) << cut << ": " << u8(r.farewell) << "\n" << text;
    EXPECT_EQ(r.played, r.events) << cut;
    EXPECT_EQ(u8(texts(*r.out)), u8(texts(s))) << cut;
    EXPECT_EQ(r.out->now(), s.now()) << cut;
  }
}

TEST_F(ReplayTest, APlaybackSavesNothing) {
  session();
  const std::string text = record();
  ASSERT_EQ(saved(), "00000") << s.utf8();
  fs::remove(kSaveFile);
  Played r = play(text);
  EXPECT_EQ(r.status, 0) << r.farewell;
  EXPECT_EQ(saved(), "<none>");
  EXPECT_NE(texts(*r.out).find("修改已生效"), std::string::npos);  // as it showed when recorded
}

// The network question's course comes from the replay, whatever the site
// where it is played; the recorded download is handed over in memory and
// no file is touched, not even through a link named data.txt.
TEST_F(ReplayTest, TheNetworkQuestionPlaysAsRecordedWhateverTheSiteHere) {
  const std::string url = std::string(kSite) + "/nvx/data.txt";
  struct Case {
    const char* what;
    std::optional<std::string> recorded, here;
    bool downloads;
  } cases[] = {
      {"a site and a download, played with none", kSite, "", true},
      {"no site, played where one is set", "", kSite, false},
      {"a refused site, played with none", "file:///etc", std::nullopt, false},
  };
  for (const Case& k : cases) {
    reset_state();
    s = Script();
    s.serve(url, "3\n");
    s.line("00000").line("1");
    s.press('G').press('9').press('1');
    std::string text;
    {
      testing::SiteEnv env(k.recorded);
      text = record();
    }
    ASSERT_EQ(s.downloads().size(), k.downloads ? 1u : 0u) << k.what;
    if (k.downloads) {
      EXPECT_NE(text.find(" D 1 =3%0a\n"), std::string::npos) << text;
    }
    fs::remove("data.txt");
    put_file("victim", "mine");
    std::error_code no_links;  // (wine has none)
    fs::create_symlink("victim", "data.txt", no_links);
    Played r;
    {
      testing::SiteEnv env(k.here);
      r = play(text);
    }
    EXPECT_EQ(r.status, 0) << k.what << ": " << u8(r.farewell) << "\n" << text;
    EXPECT_EQ(r.played, r.events) << k.what;
    EXPECT_TRUE(r.out->downloads().empty()) << k.what;
    EXPECT_TRUE(r.out->opened().empty()) << k.what;
    EXPECT_EQ(u8(texts(*r.out)), u8(texts(s))) << k.what;
    EXPECT_EQ(file_text("victim"), "mine") << k.what;
    EXPECT_EQ(fs::is_symlink("data.txt"), !no_links) << k.what;
    EXPECT_EQ(fs::exists(fs::symlink_status("data.txt")), !no_links) << k.what;
    fs::remove("data.txt");
    // The site's refusal shows at the network question and on G.
    const std::string all = texts(s);
    std::size_t told = 0;
    for (std::size_t at = all.find("QIWEN_SITE"); at != std::string::npos; at = all.find("QIWEN_SITE", at + 1)) ++told;
    EXPECT_EQ(told, k.recorded == std::string("file:///etc") ? 2u : 0u) << k.what << "\n" << u8(all);
  }
}

// The message box ("敬请期待"): closed as recorded, its text in the digest.
TEST_F(ReplayTest, TheMessageBoxPlaysAsRecorded) {
  s.line("00000").line("0");
  s.ctrl('E').press('4').press('B');
  const std::string text = record();
  ASSERT_EQ(s.boxes().size(), 1u) << s.utf8();
  EXPECT_EQ(s.boxes()[0].caption, "敬请期待");
  EXPECT_NE(text.find(" B\n"), std::string::npos);
  Played r = play(text);
  EXPECT_EQ(r.status, 0) << u8(r.farewell);
  EXPECT_EQ(r.played, r.events);
  EXPECT_EQ(u8(texts(*r.out)), u8(texts(s)));
  // Another box than the recorded one is another frame.
  std::string other = text;
  other.replace(other.find(" B\n"), 3, " W\n");
  EXPECT_EQ(play(other).status, replay::kDiverged);
}

// A playback that goes another way stops at the first line where it does.
TEST_F(ReplayTest, AGameThatGoesAnotherWayStopsAtTheLine) {
  session();
  const std::string text = record();
  auto line_of = [&text](std::size_t at) { return 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'); };
  struct Case {
    const char* what;
    std::string changed;
    std::size_t at;  // the changed line's offset
    const char* says;
  };
  std::vector<Case> cases;
  {  // a frame's digest
    std::size_t at = text.find(" F ", text.find(" W\n"));
    std::string t = text;
    t[at + 3] = t[at + 3] == '0' ? '1' : '0';
    cases.push_back({"frame", t, text.rfind('\n', at) + 1, "the frame differs from the recorded one"});
  }
  {  // the key a held test found
    std::size_t at = text.find(" H ");
    std::size_t end = text.find('\n', at);
    std::string t = text.substr(0, text.rfind(' ', end)) + " 88" + text.substr(end);
    cases.push_back({"key", t, text.rfind('\n', at) + 1, "the game tested another key"});
  }
  {  // a typed line: the login takes another code, which the menu shows
    std::size_t at = text.find(" L =00000");
    std::string t = text.substr(0, at) + " L =6c510" + text.substr(at + 9);
    cases.push_back({"line", t, text.rfind('\n', text.find(" F ", text.find(" T "))) + 1,
                     "the frame differs from the recorded one"});
  }
  for (const Case& k : cases) {
    Played r = play(k.changed);
    EXPECT_EQ(r.status, replay::kDiverged) << k.what << ": " << u8(r.farewell);
    EXPECT_EQ(r.farewell, "回放与录制不符 (the game went another way than the replay): line " +
                              std::to_string(line_of(k.at)) + ": " + k.says + "\n")
        << k.what;
  }
}

// A recording cut anywhere (Ctrl+C, a closed terminal, a crash, a full
// disk in the middle of a line) plays to its last whole event and ends as a
// replay that is over, naming the line it was cut in when it was.
TEST_F(ReplayTest, ACutRecordingPlaysToItsLastWholeEvent) {
  session();
  const std::string text = record();
  std::size_t cuts = 0;
  for (std::size_t at = text.find('\n', text.find("version")) + 1; at < text.size(); at = text.find('\n', at) + 1) {
    for (std::size_t in : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
      const std::string cut = text.substr(0, at + in);
      if (cut.back() == '\n' && in > 0) continue;
      Played r = play(cut);
      EXPECT_EQ(r.status, 0) << "cut at " << at + in << ": " << u8(r.farewell);
      EXPECT_EQ(r.played, r.events);
      const int line = 1 + static_cast<int>(std::count(cut.begin(), cut.end(), '\n'));
      EXPECT_EQ(r.farewell, in == 0 ? "回放结束 (the replay is over)\n"
                                        : "回放结束,回放文件在第" + std::to_string(line) +
                                              "行中断 (the replay is over; the file is cut short in line " +
                                              std::to_string(line) + ")\n")
          << "cut at " << at + in;
      ++cuts;
    }
  }
  EXPECT_GT(cuts, 30u);
}

// A write that fails (a full disk, a file-size limit) is told once, names
// the file and the reason, and the game plays on unrecorded; what was
// written plays back to its last whole event.
TEST_F(ReplayTest, AFailedWriteIsToldOnceAndTheGamePlaysOn) {
  session();
  std::string text;
  std::size_t writes = 0;
  replay::Header h;
  h.version = "v9";
  replay::Writer w(
      [&](std::string_view b) -> std::string {
        ++writes;
        if (text.size() + b.size() <= 200) {
          text += b;
          return {};
        }
        text += b.substr(0, 200 - text.size());  // what fitted
        return "No space left on device";
      },
      h);
  {
    replay::Recorder rec(s, w, [this] { return s.now(); }, "game.qwr");
    ScriptRun installed(rec);
    try {
      qw::main();
    } catch (const ScriptEnd&) {
    }
  }
  install(&s);
  const std::size_t failed_at = writes;
  EXPECT_EQ(w.failure(), "No space left on device");
  ASSERT_EQ(s.boxes().size(), 1u) << s.utf8();
  EXPECT_EQ(s.boxes()[0].text, "无法写入回放文件 game.qwr: No space left on device\n录制已停止,游戏继续。");
  EXPECT_EQ(saved(), "00000") << "the game played on to the save";
  EXPECT_EQ(writes, failed_at);
  Played r = play(text);
  EXPECT_EQ(r.status, 0) << u8(r.farewell);
  EXPECT_NE(r.farewell.find("cut short"), std::string::npos) << u8(r.farewell);
}

// A typed line shows character by character at the times they were typed,
// as the backend's line editor showed them; an edited line shows whole.
TEST(ReplayPlayer, ATypedLineEchoesKeyByKey) {
  struct Case {
    const char* what;
    std::string events;
    std::string echoed;
    std::vector<long> sleeps;  // before each character shows, then before the line break
  } cases[] = {
      {"typed", "100 C =a\n250 C =%c4%e3\n300 L =a%c4%e3\n", "a\xc4\xe3\n", {100, 150, 50}},
      {"edited", "100 C =a\n200 K d 8 -\n300 C =b\n400 L =b\n", "b\n", {400}},
  };
  for (const Case& k : cases) {
    Script out;
    ScriptRun run(out);
    replay::Parsed p = replay::parse(std::string(kHead) + k.events);
    ASSERT_TRUE(p.replay) << p.error.message();
    replay::Player player(out, *p.replay, 1.0, true);
    install(&player);
    EXPECT_EQ(player.read_word(), k.what == std::string("typed") ? "a\xc4\xe3" : "b");
    install(&out);
    EXPECT_EQ(out.text(), k.echoed) << k.what;
    std::vector<long> sleeps;
    for (long ms : out.sleeps())
      if (ms > 0) sleeps.push_back(ms);
    EXPECT_EQ(sleeps, k.sleeps) << k.what;
  }
}

// A recording that reached its bound stopped with a bound event: the
// playback shows up to there and ends as a replay that is over.
TEST_F(ReplayTest, ARecordingStoppedAtItsBoundPlaysToThere) {
  session();
  const std::string text = record();
  std::size_t at = text.find(" W\n");
  at = text.find('\n', at + 3) + 1;
  const std::string stopped = text.substr(0, at) + "99999 E\n";
  Played r = play(stopped);
  EXPECT_EQ(r.status, 0) << u8(r.farewell);
  EXPECT_EQ(r.played, r.events - 1);  // all but the bound itself
  EXPECT_GT(r.out->clears(), 1);
}

RawInput raw_key(RawInput::Type t, int vk, bool ctrl = false, bool exact = false) {
  return RawInput::key(t, vk, ctrl, exact);
}

// The raw input a backend tells while the game records is written as it
// arrives, at its time on the game's clock, between the answers; the key
// tests it falls between are still counted as one run, and the playback,
// which skips it, goes the same way without it.
TEST_F(ReplayTest, TheRawInputIsWrittenAsItArrivesAndPlaysNoPart) {
  auto game = [] {
    log_input(raw_key(RawInput::down, 'W', true, true));
    EXPECT_FALSE(con().held('W'));
    RawInput typed;
    typed.type = RawInput::typed;
    typed.text = "\xe4\xbd\xa0";  // 你, from a UTF-8 terminal
    typed.utf8 = true;
    log_input(typed);
    EXPECT_FALSE(con().held('W'));
    con().sleep_ms(200);
    const bool down = con().held('W');
    RawInput size;
    size.type = RawInput::resize;
    size.rows = 30;
    size.cols = 100;
    log_input(size);
    RawInput focus;
    focus.type = RawInput::focus_out;
    log_input(focus);
    log_input(raw_key(RawInput::up, 'W', false, true));  // a release is never "exact"
    con().write(down ? "down" : "up");
    con().wait_key();
  };
  s.hold({'W'}, 150, 100);
  s.press('X');
  const std::string text = record(game);
  const std::string events = text.substr(text.find('\n', text.find("version")) + 1);
  EXPECT_EQ(events,
            "0 K d 87 cx\n"
            "0 C =%c4%e3\n"
            "200 H 2 87\n"
            "200 R 30 100\n"
            "200 O 0\n"
            "200 K u 87 -\n"
            "200 F " + text.substr(text.find(" F ") + 3, 16) + "\n" +
            text.substr(text.rfind('\n', text.size() - 2) + 1));
  EXPECT_NE(events.find(" W\n"), std::string::npos);

  // Once the recorder is gone nobody listens.
  log_input(raw_key(RawInput::down, 'X'));

  Played r = play(text, game);
  EXPECT_EQ(r.status, 0) << u8(r.farewell);
  EXPECT_EQ(r.played, r.events);
  EXPECT_EQ(u8(texts(*r.out)), "---\n[7]down");
}

// A recording passes on to its console what the console acts on: a screen
// that must be seen whole (a small window waits for room), and the farewell
// that names the save code when the player ends the game from outside.
TEST_F(ReplayTest, ARecordingPassesTheWholeScreenAndTheFarewellOn) {
  s.press('X');
  auto game = [] {
    con().clear();
    con().whole(Leaves::key('B'));
    con().write("x");
    con().set_farewell(+[] { return std::string("code 12345"); });
    con().wait_key();
  };
  record(game);
  ASSERT_FALSE(s.screens().empty());
  EXPECT_TRUE(s.screens().back().whole);
  EXPECT_EQ(s.farewell(), "code 12345");
}

// A box's caption and text are told apart in the frame's digest.
TEST(ReplayDigest, ABoxsCaptionAndTextAreToldApart) {
  replay::Digest a, b;
  a.box("ab", "c");
  b.box("a", "bc");
  EXPECT_NE(a.value(), b.value());
}

// A file played as it is read that turns out bad further on (changed since
// it was checked) stops at the bad line, as a playback that went another way.
TEST_F(ReplayTest, AFileThatTurnsBadWhilePlayingStopsAtItsLine) {
  s.press('X').press('X');
  auto game = [] {
    con().write("a");
    con().wait_key();
    con().write("b");
    con().wait_key();
  };
  std::string text = record(game);
  const std::size_t at = text.rfind(" W\n");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 3, " W 1\n");
  const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  replay::Reader r(replay::text_source(text));
  ASSERT_TRUE(r.read_header());
  reset_state();
  Script out;
  replay::Player player(out, std::move(r), 1.0, false);
  int status = -1;
  std::string farewell;
  {
    ScriptRun installed(player);
    try {
      game();
      player.quit(0, "");
    } catch (const ScriptExit& e) {
      status = e.status;
      farewell = e.farewell;
    }
  }
  install(&s);
  EXPECT_EQ(status, replay::kDiverged) << farewell;
  EXPECT_NE(farewell.find("line " + std::to_string(line) + ":"), std::string::npos) << farewell;
}

// A replay made before sites were recorded plays: the site it answers is
// none, whatever the game was set to here.
TEST_F(ReplayTest, AReplayWithoutASiteAnswersNone) {
  static std::string site;
  auto game = [] {
    site = con().site("https://example.org");
    con().write("x");
    con().wait_key();
  };
  s.press('X');
  std::string text = record(game);
  const std::size_t at = text.find(" S ");
  ASSERT_NE(at, std::string::npos) << text;
  const std::size_t from = text.rfind('\n', at) + 1;
  text.erase(from, text.find('\n', at) + 1 - from);
  Played r = play(text, game);
  EXPECT_EQ(r.status, 0) << u8(r.farewell);
  EXPECT_EQ(r.played, r.events);
  EXPECT_EQ(site, "");
}

// Raw input the reader would refuse is never written: a key code past 255,
// a character of more than 4 bytes, a size past 10000; each bound itself is.
TEST_F(ReplayTest, RawInputPastTheReadersBoundsIsNotWritten) {
  auto game = [] {
    for (int vk : {255, 256}) log_input(raw_key(RawInput::down, vk));
    for (const char* t : {"abcd", "abcde"}) {
      RawInput typed;
      typed.type = RawInput::typed;
      typed.text = t;
      log_input(typed);
    }
    for (int n : {10000, 10001}) {
      RawInput size;
      size.type = RawInput::resize;
      size.rows = n;
      size.cols = 80;
      log_input(size);
      size.rows = 24;
      size.cols = n;
      log_input(size);
    }
  };
  const std::string text = record(game);
  replay::Parsed p = replay::parse(text);
  ASSERT_TRUE(p.replay) << p.error.message() << "\n" << text;
  std::string kinds;
  for (const replay::Event& e : p.replay->events) kinds += static_cast<char>(e.kind);
  EXPECT_EQ(kinds.substr(0, 4), "KCRR") << text;
  EXPECT_EQ(kinds.find_first_of("KCR", 4), std::string::npos) << text;
}

// A flood of raw input fills the replay only up to its bound, like anything else.
TEST_F(ReplayTest, RawInputStopsAtTheReplaysBound) {
  auto game = [] {
    for (std::size_t i = 0; i <= replay::kMaxEvents; ++i) log_input(raw_key(RawInput::repeat, 'S'));
  };
  const std::string text = record(game);
  EXPECT_LE(text.size(), replay::kMaxBytes);
  replay::Parsed p = replay::parse(text);
  ASSERT_TRUE(p.replay) << p.error.message();
  EXPECT_EQ(p.replay->events.size(), replay::kMaxEvents);  // the bound event the last
  EXPECT_EQ(p.replay->events.back().kind, replay::Kind::bound);
}

// Every real play kept under tests/replays/ (recorded with the game itself,
// `qiwen --record`) plays back to its end, each frame as recorded.
TEST_F(ReplayTest, EveryKeptReplayPlaysAsRecorded) {
  const fs::path dir = kSourceDir / "tests" / "replays";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  // The notice pages the plays read.
  for (const char* page : {"strings/notice1.nvx", "strings/notice2.nvx"}) {
    std::ifstream f(kSourceDir / page, std::ios::binary);
    put_file(page, std::string((std::istreambuf_iterator<char>(f)), {}));
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".qwr") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  EXPECT_FALSE(files.empty());
  for (const fs::path& f : files) {
    std::optional<std::string> text = read_regular_file(f.string(), replay::kMaxBytes + 1);
    ASSERT_TRUE(text) << f;
    Played r = play(*text);
    EXPECT_EQ(r.status, 0) << f.filename() << ": " << u8(r.farewell) << "\n" << r.out->screen().utf8();
    EXPECT_EQ(r.played, r.events) << f.filename();
  }
}

}  // namespace
}  // namespace qw
