// The console core the terminal and the page share, on a transport of the
// test's own: inputs scripted on a virtual clock, the frames played into the
// terminal model, the end of the program an exception.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/term/term_console.h"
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
  ScriptedTransport() : TermConsole(true, false), screen(24, 80, false) { resize(24, 80); }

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
  Ms clock() const { return now_; }

 protected:
  Ms now() override { return now_; }
  bool pump(int timeout_ms) override {
    ++pumps;
    if (next_ == script.size()) {
      if (timeout_ms < 0) throw OutOfInput{};
      now_ += timeout_ms;
      return false;
    }
    Ms t = script[next_].t;
    if (t > now_) {
      if (timeout_ms >= 0 && t > now_ + timeout_ms) {
        now_ += timeout_ms;
        return false;
      }
      now_ = t;
    }
    for (; next_ < script.size() && script[next_].t <= now_; ++next_) input(script[next_].t, script[next_].in);
    return true;
  }
  void send(std::string_view bytes) override { screen.feed(bytes); }
  bool transfer(const std::string&, const std::string&) override { return false; }
  void open(const std::string&) override {}
  [[noreturn]] void end(int status, std::string_view farewell) override {
    throw Ended{status, std::string(farewell)};
  }

 private:
  Ms now_ = 0;
  std::size_t next_ = 0;
};

std::string the_code() { return "code 00000\n"; }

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

}  // namespace
}  // namespace qw::term
