// The console core the terminal and the page share, on a transport of the
// test's own: inputs scripted on a virtual clock, the frames played into the
// terminal model, the end of the program an exception.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/input_log.h"
#include "platform/keys.h"
#include "platform/replay/player.h"
#include "platform/replay/recorder.h"
#include "platform/term/key_decoder.h"
#include "platform/term/term_console.h"
#include "shell/game.h"
#include "shell/state.h"
#include "term/model/term_model.h"

namespace qw::term {
namespace {

struct Ended {
  int status;
  std::string farewell;
};
struct OutOfInput {};

// Inputs come when the clock reaches their time; a wait with nothing left
// to come is the end of the script.
class ScriptedTransport final : public TermConsole {
 public:
  ScriptedTransport() : TermConsole(true, false), screen(24, 80, false) {
    resize(24, 80);
    decoder.set_text(true);
  }

  struct At {
    Ms t;
    Input in;
  };
  std::vector<At> script;
  TermModel screen;
  int pumps = 0;

  void key(Ms t, int vk, bool ctrl = false) {
    Input in;
    in.vk = vk;
    in.ctrl = ctrl;
    script.push_back({t, in});
  }
  void text(Ms t, std::string_view typed) {
    for (char c : typed) {
      Input in;
      in.type = Input::text;
      in.chars[0] = c;
      in.text_size = 1;
      script.push_back({t, in});
    }
  }
  // A character and its key, as a terminal sends them.
  void type(Ms t, std::string_view typed) {
    for (char c : typed) {
      key(t, c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      text(t, std::string_view(&c, 1));
    }
  }
  void enter(Ms t) { key(t, kVkReturn); }
  void resized(int rows, int cols) { resize(rows, cols); }
  // Bytes as a terminal sends them, through a key decoder (text on, UTF-8;
  // win32-input-mode as the decoder has it).
  void bytes(Ms t, std::string_view b) {
    std::vector<Input> got;
    decoder.feed(b, got);
    for (const Input& in : got) script.push_back({t, in});
  }
  KeyDecoder decoder;
  // The terminal takes a new size at t (SIGWINCH, a page's fit): what it
  // showed is lost, as in a real one that rearranges its lines.
  void size_at(Ms t, int rows, int cols) { sizes.push_back({t, rows, cols}); }
  Ms clock() const { return now_; }
  // The terminal's size before anything is drawn.
  void start(int rows, int cols) {
    resize(rows, cols);
    screen = TermModel(rows, cols, false);
    screen_rows_ = rows;
  }

  struct Size {
    Ms t;
    int rows, cols;
  };
  std::vector<Size> sizes;
  // Each frame as the screen then showed it (its rows, UTF-8) and when.
  struct Shown {
    Ms t;
    std::vector<std::string> rows;
  };
  std::vector<Shown> shown;
  bool showed(std::string_view text, Ms from = 0, Ms to = 1LL << 60) const {
    for (const Shown& s : shown)
      if (s.t >= from && s.t < to)
        for (const std::string& r : s.rows)
          if (r.find(text) != std::string::npos) return true;
    return false;
  }
  // The game's own work between two calls takes this long.
  void spend(Ms ms) { now_ += ms; }
  // A wait that runs its time out ends this much late (a loaded machine).
  Ms late = 0;
  // Frames sent that left the screen blank, and the top row after each frame.
  int blank_frames = 0;
  std::vector<std::string> tops;

 protected:
  Ms now() override { return now_; }
  bool pump(int timeout_ms) override {
    ++pumps;
    if (next_size_ < sizes.size() && (next_ == script.size() || sizes[next_size_].t <= script[next_].t) &&
        (timeout_ms < 0 || sizes[next_size_].t <= now_ + timeout_ms)) {
      const Size& z = sizes[next_size_++];
      now_ = std::max(now_, z.t);
      resize(z.rows, z.cols);
      screen = TermModel(z.rows, z.cols, false);
      screen_rows_ = z.rows;
      if (timeout_ms != 0) flush();  // as the terminal backend: a new size is drawn at once
      return false;
    }
    if (next_ == script.size()) {
      if (timeout_ms < 0) throw OutOfInput{};
      now_ += timeout_ms + (timeout_ms > 0 ? late : 0);
      return false;
    }
    Ms t = script[next_].t;
    if (t > now_) {
      if (timeout_ms >= 0 && t > now_ + timeout_ms) {
        now_ += timeout_ms + (timeout_ms > 0 ? late : 0);
        return false;
      }
      now_ = t;
    }
    for (; next_ < script.size() && script[next_].t <= now_; ++next_) input(script[next_].t, script[next_].in);
    return true;
  }
  void send(std::string_view bytes) override {
    screen.feed(bytes);
    bool blank = true;
    for (int r = 0; r < screen_rows_ && blank; ++r) blank = screen.text(r).empty();
    blank_frames += blank;
    tops.push_back(screen.text(0));
    Shown s{now_, {}};
    for (int r = 0; r < shown_rows(); ++r) s.rows.push_back(screen.text(r));
    shown.push_back(std::move(s));
  }
  int shown_rows() const { return screen_rows_; }
  bool transfer(const std::string&, const std::string&) override { return false; }
  void open(const std::string&) override {}
  [[noreturn]] void end(int status, std::string_view farewell) override {
    throw Ended{status, std::string(farewell)};
  }

 private:
  Ms now_ = 0;
  std::size_t next_ = 0, next_size_ = 0;
  int screen_rows_ = 24;
};

std::string the_code() { return "code 00000\n"; }

// The sources' string literals are GBK; what the screen shows is UTF-8.
std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Ctrl+C ends the game through the one rule, status 130 and the farewell,
// whatever the game is doing when it comes.
TEST(TermConsole, CtrlCEndsTheGameWithItsStatusAndFarewell) {
  for (int at : {0, 1, 2}) {
    SCOPED_TRACE(at);
    ScriptedTransport c;
    c.set_farewell(&the_code);
    c.key(100, 'C', true);
    try {
      if (at == 0) c.wait_key();
      if (at == 1) c.sleep_ms(500);
      if (at == 2) c.read_word();
      FAIL() << "the game went on";
    } catch (const Ended& e) {
      EXPECT_EQ(e.status, Console::kInterrupted);
      EXPECT_EQ(e.status, 130);
      EXPECT_EQ(e.farewell, "code 00000\n");
    }
  }
}

// What is typed before a prompt is the prompt's unless a wait or a key test
// came in between; what is typed after a line's Enter is the next line's.
TEST(TermConsole, TypedAheadBelongsToTheNextLineUntilTheKeysTakeIt) {
  {
    ScriptedTransport c;
    c.type(10, "12");
    c.enter(10);
    c.type(10, "34");
    c.enter(10);
    c.sleep_ms(50);  // a sleep takes the keys in, but leaves them to the line
    EXPECT_EQ(c.read_word(), "12");
    EXPECT_EQ(c.read_word(), "34");
  }
  {
    ScriptedTransport c;
    c.type(10, "12");
    c.enter(10);
    c.type(30, "56");
    c.enter(30);
    c.sleep_ms(20);
    c.held('A');  // a key test: what came so far was the keys'
    EXPECT_EQ(c.read_word(), "56");
  }
  {
    ScriptedTransport c;
    c.type(10, "12");
    c.enter(10);
    c.key(40, 'X');
    c.type(50, "78");
    c.enter(50);
    c.wait_key();  // takes the first press; the rest of the line typed before it goes too
    EXPECT_EQ(c.read_word(), "78");
  }
}

// The echo goes through the output model: what is typed shows where the
// prompt left the cursor, edited.
TEST(TermConsole, TheLineIsEchoedAndEdited) {
  ScriptedTransport c;
  c.write("Code:");
  c.type(10, "1x");
  c.key(10, kVkBack);
  c.type(10, "2");
  c.enter(10);
  EXPECT_EQ(c.read_word(), "12");
  EXPECT_EQ(c.screen.text(0), "Code:12");
}

// Inputs typed ahead are bounded where they enter: past the bound they are
// dropped, the Enter with them, so a flood cannot grow the console.
// Every input the core takes in is told to the log of raw input (what a
// replay's recorder writes down) as it arrives, in order, Ctrl+C before it
// ends the game; answers to the backend's queries are not input, and a size
// told again unchanged is no news.
TEST(TermConsole, EveryInputIsToldToTheRawInputLogAsItArrives) {
  ScriptedTransport c;
  struct Log final : InputLog {
    ScriptedTransport* c = nullptr;
    std::vector<std::string> got;
    void raw(const RawInput& in) override {
      static const char* const kTypes[] = {"down", "repeat", "up", "typed", "focus_in", "focus_out", "resize"};
      std::string s = std::to_string(c->clock()) + " " + kTypes[in.type];
      if (in.type <= RawInput::up) s += " " + std::to_string(in.vk) + (in.ctrl ? " c" : "") + (in.exact ? " x" : "");
      if (in.type == RawInput::typed) s += " " + std::string(in.text) + (in.utf8 ? " utf8" : "");
      if (in.type == RawInput::resize) s += " " + std::to_string(in.rows) + "x" + std::to_string(in.cols);
      got.push_back(s);
    }
  } log;
  log.c = &c;
  set_input_log(&log);
  Input a;
  a.vk = 'A';
  a.exact = true;
  c.script.push_back({100, a});
  c.text(100, "a");
  Input flags;
  flags.type = Input::kitty_flags;
  c.script.push_back({120, flags});
  Input held = a;
  held.event = Input::repeat;
  c.script.push_back({150, held});
  Input up = a;
  up.event = Input::release;
  c.script.push_back({180, up});
  Input away;
  away.type = Input::focus_out;
  c.script.push_back({200, away});
  c.key(900, 'C', true);
  c.wait_key();
  c.sleep_ms(300);
  c.resized(24, 80);
  c.resized(30, 100);
  const std::string at = std::to_string(c.clock());
  try {
    for (int i = 0; i < 3; ++i) c.wait_key();  // (the repeat was a press of its own)
    ADD_FAILURE() << "Ctrl+C did not end the game";
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, Console::kInterrupted);
  }
  set_input_log(nullptr);
  EXPECT_EQ(log.got, (std::vector<std::string>{"100 down 65 x", "100 typed a utf8", "150 repeat 65 x", "180 up 65 x",
                                               "200 focus_out", at + " resize 30x100", "900 down 67 c"}));
}

TEST(TermConsole, TypedAheadIsBounded) {
  ScriptedTransport c;
  std::string flood(TermConsole::kMaxTypedAhead, '7');
  c.text(10, flood);
  c.enter(10);  // past the bound: dropped
  c.sleep_ms(20);
  c.enter(100);
  std::string word = c.read_word();
  EXPECT_EQ(word, std::string(LineEditor::kMaxBytes, '7'));  // the line editor's own bound
  EXPECT_GE(c.clock(), 100);                                 // the second Enter ended it
}

// The message box: drawn over the screen, closed by a key that is the box's
// (not held afterwards), the screen back after it.
TEST(TermConsole, TheMessageBoxKeepsItsKeyAndGivesTheScreenBack) {
  ScriptedTransport c;
  c.write("under the box");
  c.key(200, 'D');
  c.message_box("T", "text");
  EXPECT_EQ(c.screen.text(0), "under the box");
  EXPECT_FALSE(c.held('D'));
  EXPECT_GE(c.clock(), 200 + KeyTimeline::kChordMs);  // the chord window after the press
}

// What another program's late answers and a mouse left reporting send: the
// decoder gives nothing of them, so at a prompt the line is what was typed,
// and a wait is ended only by the key after them, which is the only key
// held.
const char* const kStrays[] = {
    "\x1b]11;rgb:0000/0000/0000\x07", "\x1b]52;c;U1NTREREMDAw\x1b\\", "\x1b_Gi=31;OK\x1b\\",
    "\x1bP1+r736d756c78=1B5B\x1b\\",  "\x1b[M !!\x1b[M#!!",              "\x1b[<0;12;5M\x1b[<0;12;5m",
    "\x1b[12;40R",                      "\x1b[?9001;2$y\x1b[?0u\x1b[?62;22c",
};

TEST(TermConsole, StringsAndReportsAreNothingAtAPromptOrAWait) {
  {
    ScriptedTransport c;
    for (const char* s : kStrays) c.bytes(10, s);
    c.bytes(20, "00000\r");
    for (const char* s : kStrays) c.bytes(30, s);
    c.bytes(40, "0\r");
    EXPECT_EQ(c.read_word(), "00000");
    EXPECT_EQ(c.read_word(), "0");
  }
  {
    ScriptedTransport c;
    for (const char* s : kStrays) c.bytes(10, s);
    c.bytes(200, "d");
    c.wait_key();
    EXPECT_GE(c.clock(), 200);
    for (int vk : {int{'0'}, int{'1'}, int{'S'}, int{'G'}, int{'M'}, int{'R'}, int{kVkControl}}) EXPECT_FALSE(c.held(vk)) << vk;
    EXPECT_TRUE(c.held('D'));
  }
}

// win32-input-mode's records: held from key-down to key-up, their
// characters typed at a prompt, Ctrl+C from the records the end.
TEST(TermConsole, Win32RecordsAreExactKeysAndTypedText) {
  {
    ScriptedTransport c;
    c.decoder.set_win32(true);
    c.bytes(100, "\x1b[68;32;100;1;0;1_");  // D down
    c.bytes(400, "\x1b[68;32;100;0;0;1_");  // D up
    c.wait_key();
    c.sleep_ms(100);
    EXPECT_TRUE(c.held('D')) << "held after the wait, until its key-up";
    c.sleep_ms(300);
    EXPECT_FALSE(c.held('D'));
  }
  {
    ScriptedTransport c;
    c.decoder.set_win32(true);
    for (const char* r : {"\x1b[49;2;49;1;0;1_", "\x1b[49;2;49;0;0;1_", "\x1b[50;3;50;1;0;1_", "\x1b[13;28;13;1;0;1_"})
      c.bytes(10, r);
    EXPECT_EQ(c.read_word(), "12");
  }
  {
    ScriptedTransport c;
    c.decoder.set_win32(true);
    c.set_farewell(&the_code);
    c.bytes(10, "\x1b[17;29;0;1;8;1_\x1b[67;46;3;1;8;1_");
    try {
      c.read_word();
      FAIL() << "the game went on";
    } catch (const Ended& e) {
      EXPECT_EQ(e.status, 130);
    }
  }
}

// A tap that ends a wait, released before the key tests after it (a press
// and its release in one read, or within the chord window), is held at those
// tests on every input kind with releases, and over once the game sleeps;
// a legacy terminal's press the same, by its own rule.
TEST(TermConsole, ATapThatEndsAWaitActsOnEveryInputKind) {
  struct Kind {
    const char* name;
    std::string down, up;  // the bytes of 2 going down and coming up ("": a page's events)
    bool events = false, win32 = false;
  };
  const Kind kinds[] = {
      {"kitty protocol (kitty, foot)", "\x1b[50u", "\x1b[50;1:3u", true},
      {"kitty protocol with the key's text (flags 27)", "\x1b[50;1;50u", "\x1b[50;1:3u", true},
      {"win32-input-mode", "\x1b[50;3;50;1;0;1_", "\x1b[50;3;50;0;0;1_", false, true},
      {"the page's keydown and keyup", "", ""},
      {"a legacy terminal (no release)", "2", ""},
  };
  for (const Kind& k : kinds)
    for (Ms hold : {Ms{0}, Ms{5}, Ms{19}}) {
      SCOPED_TRACE(std::string(k.name) + ", held " + std::to_string(hold) + " ms");
      ScriptedTransport c;
      c.decoder.set_event_types(k.events);
      c.decoder.set_win32(k.win32);
      if (k.down.empty()) {
        Input in;
        in.vk = '2';
        in.exact = true;
        c.script.push_back({100, in});
        in.event = Input::release;
        c.script.push_back({100 + hold, in});
      } else {
        c.bytes(100, k.down);
        if (!k.up.empty()) c.bytes(100 + hold, k.up);
      }
      c.wait_key();
      EXPECT_TRUE(c.held('2')) << "at the tests after the wait";
      EXPECT_FALSE(c.held('3'));
      c.sleep_ms(10);
      EXPECT_FALSE(c.held('2')) << "after the game slept";
    }
}

// A whole screen larger than the terminal is never drawn cut: one line says
// what it needs, the game waits (a timer does not run, a key pressed
// meanwhile that does not leave the screen is not the game's), and once the
// terminal has the room the whole screen goes out at once, laid out at the
// new size.
TEST(TermConsole, AScreenLargerThanTheTerminalWaitsForRoomThenShowsWhole) {
  struct Case {
    const char* name;
    int rows, cols;       // the terminal first
    std::string text;     // the screen
    const char8_t* need_cols;  // what the line says it needs
    const char8_t* need_rows;
  } cases[] = {
      {"30 lines on 24 rows", 24, 80, "", u8"需要 6 列 x 31 行", u8"现在是 80 列 x 24 行"},
      {"a line of 70 cells on 60 columns", 24, 60, std::string(70, '#') + "\nend", u8"需要 70 列 x 2 行", u8"现在是 60 列 x 24 行"},
  };
  for (int i = 0; i < 30; ++i) cases[0].text += "row " + std::to_string(i) + "\n";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptedTransport c;
    c.start(k.rows, k.cols);
    c.key(1000, 'A');  // while it waits: not the game's
    c.size_at(3000, 40, 100);
    c.key(4000, 'B');
    c.whole(Leaves::key('X'));
    c.write(k.text);
    c.sleep_ms(100);
    EXPECT_TRUE(c.showed(U(u8"终端窗口太小"), 0, 3000));
    EXPECT_TRUE(c.showed(U(k.need_cols), 0, 3000));
    EXPECT_TRUE(c.showed(U(k.need_rows), 0, 3000));
    EXPECT_FALSE(c.showed("row 0", 0, 3000)) << "nothing of the screen drawn cut";
    EXPECT_FALSE(c.showed("#", 0, 3000)) << "nothing of the screen drawn cut";
    EXPECT_EQ(c.clock(), 3100) << "the sleep's time began once the screen was shown";
    if (k.text[0] == 'r') {
      for (int r = 0; r < 30; ++r) EXPECT_EQ(c.screen.text(r), "row " + std::to_string(r));
    } else {
      EXPECT_EQ(c.screen.text(0), std::string(70, '#'));
      EXPECT_EQ(c.screen.text(1), "end");
    }
    c.wait_key();
    EXPECT_GE(c.clock(), 4000) << "the wait took B, not the A pressed while the terminal was too small";
  }
}

// A new size learnt as the frame goes out (the terminal backend looks for
// one there), after a whole screen was drawn into a terminal too small for
// it: the screen goes out whole, laid out at the new size, not as the rows
// the small terminal kept of it.
TEST(TermConsole, ASizeLearntAtTheFrameShowsTheScreenWhole) {
  ScriptedTransport c;
  c.start(24, 80);
  c.whole(Leaves::key('X'));
  for (int i = 0; i < 30; ++i) c.write("row " + std::to_string(i) + "\n");
  c.start(40, 100);  // the new size, the terminal's screen with it
  c.sleep_ms(10);
  EXPECT_FALSE(c.showed(U(u8"终端窗口太小")));
  for (int r = 0; r < 30; ++r) EXPECT_EQ(c.screen.text(r), "row " + std::to_string(r));
}

// A typed line longer than the terminal wraps and scrolls, as on the
// console: neither it nor what follows on that screen waits for room.
TEST(TermConsole, ALongTypedLineWrapsWithoutAWait) {
  ScriptedTransport c;
  c.start(5, 20);
  c.write("Code:");
  c.type(10, std::string(150, '7'));
  c.enter(10);
  EXPECT_EQ(c.read_word(), std::string(150, '7'));
  c.write("next\n");
  c.sleep_ms(10);  // (a wait for room would run out of script here)
  EXPECT_EQ(c.clock(), 20);
  EXPECT_FALSE(c.showed(U(u8"终端窗口太小")));
  EXPECT_EQ(c.screen.text(3), "next");
}

// Level 7 at 80 x 24 (it needs more rows): its screens wait for the room
// and come whole; the jet-pack flight, its terminal made smaller during the
// flight, stops where it is and goes on once the terminal is large again,
// to the same end, later by the wait.
TEST(TermConsole, LevelSevenAndTheFlightWaitForRoomOnASmallTerminal) {
  {
    reset_state();
    c[1] = 2;
    cs[1] = 6;
    c[2] = 1;
    shop[0] = 1;
    ScriptedTransport t;
    install(&t);
    t.key(1000, 'X');
    t.key(1500, 'X');
    t.size_at(10000, 40, 100);
    t.key(12000, 'S');
    try {
      case7(t);
    } catch (const OutOfInput&) {
    }
    EXPECT_TRUE(t.showed(U(u8"终端窗口太小"), 0, 10000));
    EXPECT_FALSE(t.showed(U(u8"剩余弹药"), 0, 10000)) << "level 7 never drawn cut at 80 x 24";
    EXPECT_TRUE(t.showed(U(u8"剩余弹药"), 10000));
    install(nullptr);
  }
  constexpr Ms kStart = 10000;  // after the story: the first frame's key
  Ms landed[2] = {0, 0};
  std::string last_distance[2];
  for (int small : {0, 1}) {
    SCOPED_TRACE(small ? "made small during the flight" : "as it is");
    reset_state();
    c[2] = 0;
    ScriptedTransport t;
    install(&t);
    t.key(kStart, 'S');
    if (small) {
      t.size_at(kStart + 350, 10, 80);
      t.size_at(kStart + 5350, 24, 80);
    }
    try {
      case8(t);
    } catch (const OutOfInput&) {
    }
    install(nullptr);
    // The last distance drawn, and when it first was.
    const std::string mark = U(u8"累计里程:");
    for (const auto& s : t.shown)
      for (const std::string& r : s.rows)
        if (r.rfind(mark, 0) == 0 && r != last_distance[small]) last_distance[small] = r, landed[small] = s.t;
    ASSERT_GT(landed[small], kStart) << "the flight was drawn";
    if (small) {
      EXPECT_TRUE(t.showed(U(u8"终端窗口太小"), kStart + 350, kStart + 5350));
      EXPECT_FALSE(t.showed(mark, kStart + 351, kStart + 5350)) << "no frame while it waits";
    }
  }
  EXPECT_EQ(last_distance[1], last_distance[0]) << "the same flight to the same end";
  EXPECT_GE(landed[1] - landed[0], 4900) << "the flight waited, it did not run on unseen";
  EXPECT_LE(landed[1] - landed[0], 5100);
}

// A press made just before the window shrinks is kept: the flight's W on
// the frame at distance 24 (tested with the next frame, shown in the one
// after), the window at once 30 x 10 and five seconds later 80 x 24 again:
// the frame at 26 shows the player lifted, as without the shrink. While the size line shows, the key clock stands still, so the
// emulated press is still held at the next key test.
TEST(TermConsole, APressJustBeforeAShrinkStillLiftsTheFlight) {
  constexpr Ms kStart = 10000;  // after the story: the first frame's key
  // Each frame: the rows showing the player and his distance, by distance.
  auto fly = [&](const std::vector<Ms>& w, Ms shrink) {
    reset_state();
    ScriptedTransport t;
    install(&t);
    t.key(kStart, 'S');
    for (Ms at : w) t.key(at, 'W');
    if (shrink > 0) {
      t.size_at(shrink, 10, 30);
      t.size_at(shrink + 5000, 24, 80);
    }
    try {
      case8(t);
    } catch (const OutOfInput&) {
    }
    install(nullptr);
    std::map<int, std::pair<Ms, std::vector<std::string>>> frames;
    const std::string mark = U(u8"累计里程:");
    for (const auto& f : t.shown)
      for (const std::string& r : f.rows)
        if (r.rfind(mark, 0) == 0) {
          int d = std::stoi(r.substr(mark.size()));
          if (!frames.count(d)) frames[d] = {f.t, f.rows};
        }
    return frames;
  };
  // The frames' pace does not depend on the keys: learnt from a fall.
  auto fall = fly({}, 0);
  // (The first frame waits for the key; from the second on, one a period.)
  ASSERT_GE(fall.size(), 4u);
  const Ms period = fall[2].first - fall[1].first, first = fall[1].first - period;
  ASSERT_EQ(fall[3].first - fall[2].first, period);
  // W on every fourth frame keeps him in the air (-3, +1, +1, +1).
  std::vector<Ms> hover, without24;
  for (int d = 4; d <= 40; d += 4) {
    hover.push_back(first + d * period + 10);
    if (d != 24) without24.push_back(hover.back());
  }
  auto lifted = fly(hover, 0), dropped = fly(without24, 0);
  auto shrunk = fly(hover, first + 24 * period + 20);
  ASSERT_TRUE(lifted.count(26) && dropped.count(26) && shrunk.count(26));
  ASSERT_NE(lifted[26].second, dropped[26].second) << "the W at 24 is what lifts him";
  EXPECT_EQ(shrunk[26].second, lifted[26].second) << "the W made before the shrink lifted him";
  EXPECT_GE(shrunk[26].first - lifted[26].first, 4900) << "the flight waited while the window was small";
}

// A whole screen too large for the terminal still leaves by its leaving key,
// and by nothing else: the wait for room ends at Ctrl+Z, which the game's
// wait then takes, and the size line stays (the screen is never drawn cut).
// Both kinds of input: legacy bytes (a press only) and exact presses and
// releases (Ctrl down first, as the kitty protocol reports it).
TEST(TermConsole, ALeavingKeyEndsTheWaitForRoom) {
  for (bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "exact" : "legacy");
    ScriptedTransport c;
    c.start(10, 40);
    auto key = [&c, exact](Ms t, int vk, bool ctrl, Input::Event e = Input::press) {
      Input in;
      in.vk = vk;
      in.ctrl = ctrl;
      in.exact = exact;
      in.event = e;
      c.script.push_back({t, in});
    };
    key(1000, 'D', false);  // a move: not while the size line shows
    if (exact) key(1000, 'D', false, Input::release);
    if (exact) key(1990, kVkControl, true);
    key(2000, 'Z', true);
    c.write("next\n");  // a screen before, as the one after will be
    c.sleep_ms(10);
    c.clear();
    c.whole(Leaves::chord('Z'));
    for (int i = 0; i < 20; ++i) c.write("row\n");
    c.wait_key();
    EXPECT_GE(c.clock(), 2000) << "the wait took Ctrl+Z, not the D";
    EXPECT_TRUE(c.held(kVkControl) && c.held('Z'));
    EXPECT_FALSE(c.held('D'));
    EXPECT_TRUE(c.showed(U(u8"终端窗口太小:这个画面需要 3 列 x 21 行")));
    EXPECT_TRUE(c.showed(U(u8"现在是 40 列 x 10 行.")));
    EXPECT_FALSE(c.showed("row"));
    // The screen it opens is drawn.
    c.clear();
    c.write("next\n");
    c.sleep_ms(10);
    EXPECT_EQ(c.screen.text(0), "next") << "the screen after the one left, the size line gone";
  }
}

// While the size line shows, a key that does not leave is nobody's: its
// release still counts (no key stays down), Ctrl alone (half of a chord)
// leaves nothing, and text typed then is no line's.
TEST(TermConsole, WhileTheSizeLineShowsOnlyLeavingKeysAct) {
  ScriptedTransport c;
  c.start(10, 40);
  auto key = [&c](Ms t, int vk, bool ctrl, Input::Event e = Input::press) {
    Input in;
    in.vk = vk;
    in.ctrl = ctrl;
    in.exact = true;
    in.event = e;
    c.script.push_back({t, in});
  };
  key(5, 'D', false);  // down before the line shows
  key(1000, 'D', false, Input::release);
  key(1500, kVkControl, true);
  key(1600, kVkControl, true, Input::release);
  c.text(1700, "x");
  c.size_at(3000, 24, 80);
  c.type(4000, "ab");
  c.enter(4000);
  c.whole(Leaves::chord('Z'));
  c.write("top\n");
  c.sleep_ms(10);
  for (int i = 0; i < 20; ++i) c.write("row\n");
  c.sleep_ms(10);
  EXPECT_TRUE(c.showed(U(u8"终端窗口太小"), 0, 3000));
  EXPECT_TRUE(c.showed("row", 3000)) << "Ctrl alone did not leave the screen";
  EXPECT_EQ(c.read_word(), "ab");
  EXPECT_FALSE(c.held('D')) << "released while the line showed";
}

// What a screen kept for room is drawn again as it was: its colours, and
// lines written between two shrinks of the window.
TEST(TermConsole, AScreenKeptForRoomComesBackWithItsColoursAndEveryLine) {
  ScriptedTransport c;
  c.start(10, 40);
  c.size_at(1000, 24, 80);
  c.whole(Leaves::none());
  for (int i = 0; i < 12; ++i) c.write("row\n");
  c.set_attr(12);
  c.write("red\n");
  c.set_attr(7);
  c.sleep_ms(10);
  EXPECT_EQ(c.screen.text(12), "red");
  EXPECT_EQ(c.screen.attr(12, 0), 12);
  EXPECT_EQ(c.screen.attr(11, 0), 7);
  c.write("after");
  c.sleep_ms(10);
  EXPECT_EQ(c.screen.attr(13, 0), 7) << "the game's colour, not the last kept one";

  ScriptedTransport two;
  two.start(24, 80);
  two.size_at(1000, 10, 40);
  two.size_at(2000, 24, 80);
  two.whole(Leaves::none());
  for (int i = 0; i < 15; ++i) two.write("row " + std::to_string(i) + "\n");
  two.resized(10, 40);
  two.resized(24, 80);
  two.write("last\n");
  two.sleep_ms(5000);
  EXPECT_TRUE(two.showed(U(u8"终端窗口太小"), 1000, 2000));
  EXPECT_EQ(two.screen.text(14), "row 14");
  EXPECT_EQ(two.screen.text(15), "last") << "written while the window had room again";

  // A message box over a screen too large: shown with it once there is room.
  ScriptedTransport box;
  box.start(10, 40);
  box.size_at(1000, 24, 80);
  box.key(2000, 'X');
  box.whole(Leaves::none());
  for (int i = 0; i < 20; ++i) box.write("row\n");
  box.message_box("caption", "the box's text");
  EXPECT_TRUE(box.showed("the box's text", 1000, 2000));
}

// A code of 3000 characters pasted at the login, recorded, plays back in the
// same small terminal: the login flows, and the echo of the typed line, which
// the playback writes as the game's text, scrolls as the live game did.
TEST(TermConsole, ALongPastedLoginPlaysBackToItsEnd) {
  const std::string paste = "00000" + std::string(2995, '7');
  std::string text;
  replay::Header h;
  h.version = "v9";
  replay::Writer w([&text](std::string_view b) { text += b; return std::string(); }, h);
  reset_state();
  {
    ScriptedTransport t;
    replay::Recorder rec(t, w, [&t] { return t.clock(); });
    install(&rec);
    t.text(100, paste);
    t.enter(100);
    t.type(200, "0");
    t.enter(200);
    t.key(300, '9');
    try {
      qw::main();
    } catch (const OutOfInput&) {
    }
    install(nullptr);
    ASSERT_TRUE(t.showed(U(u8"成就列表"))) << "the live game went on";
  }
  replay::Parsed p = replay::parse(text);
  ASSERT_TRUE(p.replay) << p.error.message();
  reset_state();
  ScriptedTransport out;
  replay::Player player(out, *p.replay, 1.0, true);
  install(&player);
  int status = -1;
  try {
    qw::main();
  } catch (const Ended& e) {
    status = e.status;
  } catch (const OutOfInput&) {
    status = -2;  // waiting for ever
  }
  install(nullptr);
  EXPECT_EQ(status, 0) << "the playback went on to its end";
  EXPECT_TRUE(out.showed(U(u8"成就列表")));
  EXPECT_FALSE(out.showed(U(u8"终端窗口太小")));
}

// Every screen the game draws goes out, even one cleared without a wait;
// a screen only cleared (two clears with nothing drawn between, as from the
// main menu into a chapter menu) does not: no blank frame in between.
TEST(TermConsole, AClearAfterAClearSendsNoBlankFrame) {
  ScriptedTransport c;
  c.write("main menu");
  c.key(100, '1');
  c.wait_key();
  c.clear();
  c.clear();
  c.write("chapter menu");
  c.key(200, 'B');
  c.wait_key();
  EXPECT_EQ(c.blank_frames, 0);
  EXPECT_EQ(c.screen.text(0), "chapter menu");
  // Drawn and cleared with no wait: it still goes out, as a frame of its own.
  c.clear();
  c.write("the last frame");
  c.clear();
  c.write("the next screen");
  c.key(300, 'A');
  c.wait_key();
  EXPECT_EQ(c.tops, (std::vector<std::string>{"main menu", "chapter menu", "the last frame", "the next screen"}));
  EXPECT_EQ(c.blank_frames, 0);
}

// Sleeps end at fixed deadlines: a series keeps its timer's pace however
// late each wake-up comes and however long each frame takes to draw; a wait
// for the player starts the pace anew.
TEST(TermConsole, SleepsKeepTheirPaceWhenEveryWakeUpIsLate) {
  struct Case {
    Ms period, late, draw;
    int n;
  } cases[] = {{30, 4, 1, 200}, {100, 7, 2, 113}, {30, 0, 0, 50}};
  for (const Case& k : cases) {
    ScriptedTransport c;
    c.late = k.late;
    Ms start = c.clock();
    for (int i = 0; i < k.n; ++i) {
      c.spend(k.draw);
      c.write("x");
      c.sleep_ms(k.period);
    }
    // Only the first draw and the last wake-up's lateness are left over.
    EXPECT_EQ(c.clock() - start, k.n * k.period + k.draw + k.late) << k.period << " ms x " << k.n;
  }
  ScriptedTransport c;
  c.sleep_ms(30);
  Ms deadline = c.clock();
  c.key(deadline + 5, 'A');
  c.wait_key();  // the press, then the chord window
  Ms waited = c.clock();
  EXPECT_EQ(waited, deadline + 5 + KeyTimeline::kChordMs);
  c.sleep_ms(30);
  EXPECT_EQ(c.clock(), waited + 30) << "a full period after the wait, not what was left of one";
}

}  // namespace
}  // namespace qw::term
