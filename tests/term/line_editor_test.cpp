// The line editor fed what terminals send: the same keys as a legacy
// terminal and as a kitty-protocol one send them, the resulting line and
// cursor, and what the echo leaves on a terminal: through the real output
// into the terminal model.
#include "platform/term/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/key_decoder.h"
#include "platform/term/term_output.h"
#include "platform/text.h"
#include "term/model/term_model.h"

namespace qw::term {
namespace {

// The terminal backend's screen: the echo goes through the real output
// (TermOutput, as EchoOn hands it to the editor) and its frames into the
// terminal model, whose cells the checks read.
class Screen final : public LineEcho {
 public:
  Screen(int rows, int cols) : rows_(rows), cols_(cols), shown_(rows, cols, false) { out_.set_size(rows, cols); }

  void write(std::string_view gbk) override {
    written += gbk.size();
    echo_.write(gbk);
  }
  Cell pos() const override { return echo_.pos(); }
  void move_to(Cell c) override {
    ASSERT_TRUE(c.row >= 0 && c.row < rows_ && c.col >= 0 && c.col <= cols_) << c.row << "," << c.col;
    echo_.move_to(c);
  }
  void erase_to_end() override { echo_.erase_to_end(); }
  int scrolled() override { return echo_.scrolled(); }

  // What the terminal shows of a row (GBK), without its trailing blanks,
  // once it has the frame.
  std::string row(int r) {
    frame();
    return utf8_to_gbk(shown_.text(r));
  }
  // Where the terminal shows the cursor.
  Cell terminal_cursor() {
    frame();
    return {shown_.row(), shown_.col()};
  }
  std::size_t written = 0;

 private:
  void frame() {
    std::string f;
    out_.take(f);
    shown_.feed(f);
    EXPECT_EQ(shown_.unknown(), "");
  }

  int rows_, cols_;
  TermOutput out_{true};
  EchoOn<TermOutput> echo_{out_};
  TermModel shown_;
};

// One key as each kind of terminal sends it. The kitty form is a press and
// its release, with the protocol's text field (flags 1, 2, 8 and 16).
struct Key {
  std::string legacy, kitty;
  bool lone_esc = false;  // a legacy Escape: it stands alone once time passes
};
const Key kLeft{"\x1b[D", "\x1b[D\x1b[1;1:3D"};
const Key kRight{"\x1b[C", "\x1b[C\x1b[1;1:3C"};
const Key kHome{"\x1b[H", "\x1b[H\x1b[1;1:3H"};
const Key kHome1{"\x1b[1~", "\x1b[1~"};  // the other forms of Home and End
const Key kHomeSs3{"\x1bOH", "\x1b[1;1:1H"};
const Key kEnd{"\x1b[F", "\x1b[F\x1b[1;1:3F"};
const Key kEnd4{"\x1b[4~", "\x1b[4~"};
const Key kBack{"\x7f", "\x1b[127u\x1b[127;1:3u"};
const Key kBackH{"\x08", "\x1b[127;1:2u"};  // Ctrl+H terminals; a held Backspace's repeat
const Key kDel{"\x1b[3~", "\x1b[3~\x1b[3;1:3~"};
const Key kEsc{"\x1b", "\x1b[27u\x1b[27;1:3u", true};
const Key kUp{"\x1b[A", "\x1b[A\x1b[1;1:3A"};
const Key kDown{"\x1bOB", "\x1b[B"};
const Key kF5{"\x1b[15~", "\x1b[15~\x1b[15;1:3~"};
const Key kF1{"\x1bOP", "\x1b[P"};
const Key kTab{"\t", "\x1b[9u\x1b[9;1:3u"};
const Key kCtrlA{"\x01", "\x1b[97;5u\x1b[97;5:3u"};
const Key kShift{"", "\x1b[57441;2u\x1b[57441;2:3u"};
const Key kMouse{"\x1b[<0;3;4M\x1b[<0;3;4m", "\x1b[<0;3;4M\x1b[<0;3;4m"};
const Key kFocus{"\x1b[O\x1b[I", "\x1b[O\x1b[I"};
const Key kEnter{"\r", "\x1b[13u\x1b[13;1:3u"};

// Typed text (written here in GBK, typed as UTF-8). On kitty an ASCII
// character is a key event with its text; anything else arrives as plain
// text, as an input method sends it.
Key text(std::string_view gbk) {
  std::string utf8 = gbk_to_utf8(gbk);
  Key k{utf8, ""};
  for (unsigned char c : utf8) {
    if (c >= 0x80) {
      k.kitty += static_cast<char>(c);
      continue;
    }
    int code = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
    std::string mods = c >= 'A' && c <= 'Z' ? "2" : "1";
    k.kitty += "\x1b[" + std::to_string(code) + ";" + mods + ";" + std::to_string(c) + "u";
    k.kitty += "\x1b[" + std::to_string(code) + ";" + mods + ":3u";
  }
  return k;
}

enum class Kind { legacy, kitty };

// What the terminal backend does with a read: decode, turn the typed text
// into GBK, feed the editor; the echo once per read.
struct Typist {
  explicit Typist(Kind kind, LineEcho* echo = nullptr, std::size_t bound = LineEditor::kMaxBytes)
      : kind(kind), editor(bound) {
    dec.set_event_types(kind == Kind::kitty);
    dec.set_text(true);
    editor.begin(echo);
  }
  void type(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      std::vector<Input> in;
      dec.feed(kind == Kind::legacy ? k.legacy : k.kitty, in);
      if (k.lone_esc && kind == Kind::legacy) dec.flush(in);
      for (Input i : in) {
        if (i.type == Input::text) {
          std::string g = utf8_to_gbk(i.typed());
          i.text_size = static_cast<unsigned char>(g.size());
          for (std::size_t b = 0; b < g.size() && b < i.chars.size(); ++b) i.chars[b] = g[b];
        }
        editor.feed(i);
      }
      editor.render();
    }
  }
  Kind kind;
  KeyDecoder dec;
  LineEditor editor;
};

TEST(LineEditor, KeysOnLegacyAndKittyTerminals) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string line;    // GBK
    std::size_t cursor;  // bytes
  } cases[] = {
      {"typed text", {text("00000")}, "00000", 5},
      {"upper and lower case", {text("aB1")}, "aB1", 3},
      {"Left, then text goes before the last character", {text("0000"), kLeft, text("1")}, "00010", 4},
      {"Left at the start stays", {text("1"), kLeft, kLeft, kLeft, text("2")}, "21", 1},
      {"Right past the end stays", {text("12"), kHome, kRight, kRight, kRight, text("3")}, "123", 3},
      {"Home and End", {text("23"), kHome, text("1"), kEnd, text("4")}, "1234", 4},
      {"Home and End in their other forms", {text("23"), kHome1, text("1"), kEnd4, text("4"), kHomeSs3}, "1234", 0},
      {"Backspace", {text("123"), kBack}, "12", 2},
      {"Backspace in the middle", {text("123"), kLeft, kBack}, "13", 1},
      {"Backspace as Ctrl+H and as a repeat", {text("123"), kBackH}, "12", 2},
      {"Backspace at the start", {text("1"), kHome, kBack}, "1", 0},
      {"Delete", {text("123"), kHome, kDel}, "23", 0},
      {"Delete at the end", {text("12"), kDel}, "12", 2},
      {"Escape clears the line", {text("abc"), kEsc, text("1")}, "1", 1},
      {"a GBK character is two bytes", {text("你好")}, "你好", 4},
      {"Left moves over a whole character", {text("你好"), kLeft, text("1")}, "你1好", 3},
      {"Backspace removes a whole character", {text("a你"), kBack}, "a", 1},
      {"Delete removes a whole character", {text("你好"), kHome, kDel}, "好", 0},
      {"a trail byte that is an ASCII letter", {text("a丄"), kLeft, kLeft, text("b")}, "ba丄", 1},
      {"a trail byte that could be a lead", {text("你a"), kBack}, "你", 2},
      {"Up and Down change nothing", {text("12"), kUp, kDown, text("3")}, "123", 3},
      {"function keys change nothing", {text("1"), kF1, kF5, text("2")}, "12", 2},
      {"Tab and Ctrl+letters change nothing", {text("1"), kTab, kCtrlA, text("2")}, "12", 2},
      {"a modifier key alone changes nothing", {text("1"), kShift, text("2")}, "12", 2},
      {"mouse and focus reports change nothing", {text("1"), kMouse, kFocus, text("2")}, "12", 2},
      {"Enter ends the line; what follows is not part of it", {text("12"), kEnter, text("3")}, "12", 2},
  };
  for (Kind kind : {Kind::legacy, Kind::kitty}) {
    for (const Case& c : cases) {
      Typist t(kind);
      t.type(c.keys);
      const char* on = kind == Kind::legacy ? " (legacy)" : " (kitty)";
      EXPECT_EQ(t.editor.line(), c.line) << c.name << on;
      EXPECT_EQ(t.editor.cursor(), c.cursor) << c.name << on;
    }
  }
}

TEST(LineEditor, TheLineKeepsItsByteBound) {
  struct Case {
    const char* name;
    std::size_t bound;
    std::vector<Key> keys;
    std::string line;
  } cases[] = {
      {"past the bound", 5, {text("1234567")}, "12345"},
      {"no half character at the bound", 5, {text("1234你")}, "1234"},
      {"room again after a Backspace", 5, {text("12345"), kBack, text("你")}, "1234"},
      {"room after removing", 5, {text("12345"), kBack, kBack, text("你")}, "123你"},
      {"a full line takes no insert in the middle", 5, {text("12345"), kHome, text("0")}, "12345"},
      {"the game's bound", LineEditor::kMaxBytes, {text(std::string(5000, '7'))}, std::string(4096, '7')},
  };
  for (Kind kind : {Kind::legacy, Kind::kitty}) {
    for (const Case& c : cases) {
      Typist t(kind, nullptr, c.bound);
      t.type(c.keys);
      EXPECT_EQ(t.editor.line(), c.line) << c.name;
    }
  }
}

TEST(LineEditor, EnterIsReportedOnceAndTheLineStaysEnded) {
  LineEditor e;
  e.begin(nullptr);
  Input one;
  one.type = Input::text;
  one.chars[0] = '1';
  one.text_size = 1;
  Input enter;
  enter.vk = kVkReturn;
  EXPECT_FALSE(e.feed(one));
  EXPECT_TRUE(e.feed(enter));
  EXPECT_FALSE(e.feed(one));
  EXPECT_EQ(e.line(), "1");
  e.begin(nullptr);
  EXPECT_EQ(e.line(), "") << "the next line starts empty";
}

// The echo: after the prompt, on the screen model, the line and the cursor
// as they are, however they were edited.
TEST(LineEditor, TheEchoShowsTheLineAndTheCursor) {
  struct Case {
    const char* name;
    int rows, cols;
    int prompt_row;           // the prompt's row
    std::vector<Key> keys;
    std::vector<std::string> screen;  // the rows from the prompt's
    LineEcho::Cell cursor;
  } cases[] = {
      {"typing", 5, 20, 0, {text("00000")}, {"> 00000"}, {0, 7}},
      {"an insert after Left", 5, 20, 0, {text("0000"), kLeft, text("1")}, {"> 00010"}, {0, 6}},
      {"Backspace over GBK", 5, 20, 0, {text("a你好"), kLeft, kBack}, {"> a好"}, {0, 3}},
      {"Escape", 5, 20, 0, {text("abc"), kEsc}, {">"}, {0, 2}},
      {"a wrapped line shortened", 5, 6, 0, {text("12345678"), kHome, kDel, kDel, kDel, kDel, kDel},
       {"> 678", ""}, {0, 2}},
      {"Backspace at the end, back onto the first row", 5, 6, 0, {text("123456"), kBack, kBack},
       {"> 1234", ""}, {0, 6}},
      {"a wide character that does not fit the row", 5, 6, 0, {text("123你"), kHome, text("a")},
       {"> a123", "你"}, {0, 3}},
      {"a line one shorter: the cell a wide character skipped is blank", 5, 6, 0,
       {text("x123你"), kHome, kRight, kBack}, {"> 123", "你"}, {0, 2}},
      {"the same on 22 columns", 5, 22, 0, {text("xabcdefghijklmnopqrs中"), kHome, kRight, kBack},
       {"> abcdefghijklmnopqrs", "中"}, {0, 2}},
      {"at the bottom the line scrolls the screen", 3, 6, 2, {text("1234567890"), kHome, text("a")},
       {"> a123", "456789", "0"}, {0, 3}},
      {"Enter: the cursor on the next row", 5, 20, 0, {text("12"), kHome, kEnter}, {"> 12", ""}, {1, 0}},
  };
  for (Kind kind : {Kind::legacy, Kind::kitty}) {
    for (const Case& c : cases) {
      Screen s(c.rows, c.cols);
      for (int r = 0; r < c.prompt_row; ++r) s.write("\n");
      s.write("> ");
      Typist t(kind, &s);
      t.type(c.keys);
      int top = c.prompt_row - (c.prompt_row + static_cast<int>(c.screen.size()) > c.rows
                                    ? c.prompt_row + static_cast<int>(c.screen.size()) - c.rows
                                    : 0);
      for (std::size_t r = 0; r < c.screen.size(); ++r)
        EXPECT_EQ(s.row(top + static_cast<int>(r)), c.screen[r]) << c.name << ", row " << r;
      LineEcho::Cell want{top + c.cursor.row, c.cursor.col};
      EXPECT_EQ(s.pos(), want) << c.name << ": at " << s.pos().row << "," << s.pos().col;
      if (want.col < c.cols) {
        LineEcho::Cell shown = s.terminal_cursor();
        EXPECT_EQ(shown, want) << c.name << ": the terminal's cursor at " << shown.row << "," << shown.col;
      }
    }
  }
}

TEST(LineEditor, TypingAtTheEndWritesOnlyTheNewCharacters) {
  // A paste arrives in many reads; each read's echo must not rewrite the
  // line, or a long paste costs the square of its length.
  Screen s(30, 100);
  Typist t(Kind::legacy, &s);
  for (int i = 0; i < 400; ++i) t.type({text("0123456789")});
  EXPECT_EQ(t.editor.line().size(), 4000u);
  EXPECT_EQ(s.written, 4000u);
}

}  // namespace
}  // namespace qw::term
