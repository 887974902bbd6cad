// The frames: the difference between what the terminal shows and the next
// screen, in the cheapest bytes, framed where it could be seen torn. What a
// frame shows is read back through the terminal model (tests/term/model).
#include "platform/term/frame_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/text.h"
#include "term/output_fixture.h"

namespace qw::term {
namespace {

using namespace fixture;

TEST(FrameEncoder, TheFirstFrameStartsFromABlankScreen) {
  TermOutput o(true);
  o.set_size(24, 80);
  std::string f;
  o.take(f);
  EXPECT_EQ(body(f), "\x1b[0;37;40m\x1b[H\x1b[J\x1b[?25h") << "grey on black, home, erased, the cursor shown";
  f.clear();
  o.take(f);
  EXPECT_EQ(f, "") << "nothing changed: nothing is sent";
}

TEST(FrameEncoder, WritesAnEscapeOnlyWhenTheAttributeChanges) {
  Term t;
  t.put(12, "a");
  t.put(12, "b");
  t.out.set_attr(7);  // no text in plain: nothing to show it for
  t.put(12, "c");
  t.put(2, "d");
  EXPECT_EQ(t.frame(), "\x1b[91mabc\x1b[32md") << "the shortest forms from plain";
  t.put(2, "e");
  EXPECT_EQ(t.frame(), "e") << "the terminal still has green, and the cursor is there";
}

TEST(FrameEncoder, ChangesColourByTheShortestSequence) {
  // With the terminal's own colours (QIWEN_COLORS=terminal) grey and black
  // are its defaults (39, 49, or a reset), and every other colour still
  // shows as itself.
  struct Case {
    int from, to;
    const char* console;
    const char* terminal;
  } cases[] = {
      {7, 12, "\x1b[91m", "\x1b[91m"},
      {12, 7, "\x1b[37m", "\x1b[m"},
      {12, 0x1F, "\x1b[97;44m", "\x1b[97;44m"},  // both change
      {0x1F, 0x4F, "\x1b[41m", "\x1b[41m"},      // only the backdrop
      {0x1F, 12, "\x1b[91;40m", "\x1b[0;91m"},
      {0x70, 0x7F, "\x1b[97m", "\x1b[97m"},
      {13, 14, "\x1b[93m", "\x1b[93m"},          // the main menu's pink, then its yellow
  };
  for (Colours colours : {Colours::console, Colours::terminal}) {
    const bool theirs = colours == Colours::terminal;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (theirs ? "terminal " : "console ") << c.from << " to " << c.to);
      Term t;
      t.out.set_colours(colours);
      t.put(c.from, "a");
      t.frame();
      EXPECT_EQ(t.shown.attr(0, 0), c.from);
      t.put(c.to, "b");
      EXPECT_EQ(t.frame(), std::string(theirs ? c.terminal : c.console) + "b");
      EXPECT_EQ(t.shown.attr(0, 1), c.to);
      EXPECT_EQ(t.shown.terminal_colour(0, 1), theirs && ((c.to & 0x0F) == 7 || (c.to >> 4) == 0));
    }
  }
}

TEST(FrameEncoder, AClearReplacesTheOldScreenSendingOnlyWhatDiffers) {
  Term t;
  t.put(7, "old line\nsecond\nthird");
  t.frame();
  t.out.clear();
  t.out.write("ab\nsecond");
  // The first row overwritten and erased past its end, the second kept, the
  // third erased.
  EXPECT_EQ(t.frame(), "\x1b[Hab\x1b[K\n\n\r\x1b[K");
  EXPECT_EQ(t.shown.text(0), "ab");
  EXPECT_EQ(t.shown.text(1), "second");
  EXPECT_EQ(t.shown.text(2), "");
  t.out.clear();
  t.out.write("ab\nsecond");
  EXPECT_EQ(t.frame(), "") << "the same screen again costs nothing";
}

// Synchronized output costs 16 bytes a frame: a short change of one or two
// rows goes without it, anything that could show half of one screen and
// half of another keeps it.

TEST(FrameEncoder, FramesOnlyWhatCouldBeSeenTorn) {
  struct Case {
    const char* what;
    std::function<void(TermOutput&)> draw;
    bool marked;
  } cases[] = {
      {"a step: the old cell and the new one, on one row",
       [](TermOutput& o) { o.move_to({3, 4}); o.write("  "); o.move_to({3, 6}); o.write("ab"); }, false},
      {"a step down: two rows", [](TermOutput& o) { o.move_to({3, 4}); o.write("  "); o.move_to({4, 4}); o.write("ab"); },
       false},
      {"three rows", [](TermOutput& o) { for (int r = 2; r < 5; ++r) o.move_to({r, 0}), o.write("x"); }, true},
      {"two rows, but more than a short write",
       [&](TermOutput& o) {
         for (int r = 0; r < 2; ++r)
           for (int k = 0; k < 39; ++k) o.move_to({r, 2 * k}), o.set_attr(9 + k % 2), o.write("\xd2\xbb");
       },
       true},
      {"one row, but every row below erased", [](TermOutput& o) { o.clear(); o.write("only this"); }, true},
      {"one row, drawn whole", [](TermOutput& o) { o.invalidate(); }, true},
  };
  for (const Case& k : cases) {
    Term t;
    t.put(7, "one\ntwo\nthree\nfour\nfive");
    t.frame();
    k.draw(t.out);
    std::string f = t.whole_frame();
    EXPECT_FALSE(f.empty()) << k.what;
    EXPECT_EQ(marked(f), k.marked) << k.what << ": " << f.size() << " bytes";
    // Drawn whole on a blank terminal, the frame shows the same.
    Term whole;
    whole.out = t.out;
    whole.out.invalidate();
    whole.frame();
    EXPECT_TRUE(t.shown.same_cells(whole.shown)) << k.what << "\n" << t.shown.dump() << whole.shown.dump();
  }
}

TEST(FrameEncoder, MovesTheCursorTheCheapestWay) {
  // A screen of letters; a first frame changes one cell (the cursor then
  // waits after it), the next one another: its frame is the move and the cell.
  struct Case {
    const char* name;
    Pos first, second;
    const char* move;
  } cases[] = {
      {"the next cell", {2, 5}, {2, 6}, ""},
      {"one cell on: the cell written again", {2, 5}, {2, 7}, "g"},
      {"far right", {2, 5}, {2, 15}, "\x1b[9C"},
      {"back to near the start", {2, 5}, {2, 2}, "\rab"},
      {"back a little", {2, 12}, {2, 10}, "\b\b\b"},
      {"the next row's start", {2, 5}, {3, 0}, "\n\r"},
      {"the row above", {2, 5}, {1, 6}, "\x1b[A"},
      {"far away", {2, 5}, {9, 19}, "\x1b[10;20H"},
      {"home", {2, 5}, {0, 0}, "\x1b[H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Term t(10, 20);
    for (int r = 0; r < 10; ++r) t.put(7, "abcdefghijklmnopqrst");
    t.frame();
    t.out.move_to(c.first);
    t.out.write("X");
    t.frame();
    t.out.move_to(c.second);
    t.out.write("Y");
    EXPECT_EQ(t.frame(), std::string(c.move) + "Y");
    EXPECT_EQ(t.shown.text(c.second.row).substr(static_cast<std::size_t>(c.second.col), 1), "Y");
  }
}

TEST(FrameEncoder, MovesTheCursorAcrossTheLargestScreen) {
  // The longest moves there are, with numbers of three and four digits.
  Term t(TermOutput::kMaxRows, TermOutput::kMaxCols);
  t.out.write("X");
  t.frame();
  t.out.move_to({511, 1022});
  t.out.write("Y");
  EXPECT_EQ(t.frame(), "\x1b[512;1023HY");
  t.out.move_to({3, 1000});
  t.out.write("Z");
  EXPECT_EQ(t.frame(), "\x1b[4;1001HZ");
  t.out.move_to({500, 1000});
  t.out.write("W");
  EXPECT_EQ(t.frame(), "\x1b[497B\bW") << "down, keeping the column";
  EXPECT_EQ(t.shown.text(500).substr(1000, 1), "W");
}

TEST(FrameEncoder, ErasesWhereThatIsCheaperThanBlanks) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    const char* frame;
  } cases[] = {
      {"a short end: blanks", "abcdef", "abcd", "\b\b  "},
      {"a long end: erase the line", "abcdefghij", "ab", "\rab\x1b[K"},
      {"the rows below too: erase below", "abcdefghij\nklm\nnop", "ab", "\x1b[2A\b\x1b[J"},
      {"a blank row between kept rows", "abc\ndefghij\nklm", "abc\n\nklm", "\x1b[2H\x1b[K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Term t(5, 20);
    EXPECT_EQ(t.redraw(c.before, c.after), c.frame);
    std::string_view after = c.after;
    for (int r = 0; r < 5; ++r) {
      std::size_t nl = std::min(after.find('\n'), after.size());
      EXPECT_EQ(t.shown.text(r), after.substr(0, nl)) << "row " << r;
      after.remove_prefix(std::min(nl + 1, after.size()));
    }
  }
}

TEST(FrameEncoder, ErasesAndScrollsWithThePlainBackground) {
  Term t(3, 10);
  t.put(0x1F, "xxxxxxxxxx\ny");
  t.frame();
  t.out.clear();
  t.put(0x1F, "z");
  t.frame();
  for (int r = 0; r < 3; ++r)
    for (int c = r == 0 ? 1 : 0; c < 10; ++c) ASSERT_EQ(t.shown.attr(r, c), 7) << r << "," << c;
  t.out.write("\n\n\n");  // scrolls with the blue backdrop in force
  t.frame();
  EXPECT_EQ(t.shown.attr(2, 0), 7);
}

TEST(FrameEncoder, TheScreenHasTheConsolesColoursOnAnyThemeOrTheTerminalsOwnIfAsked) {
  // Grey on black is the console's plain text: every cell, blanks, erased
  // and scrolled-in space among them, shows the console's colours, never
  // the theme's (bright yellow on a white theme cannot be read). Asked
  // for the terminal's own, plain text and blanks take the theme's.
  for (Colours colours : {Colours::console, Colours::terminal}) {
    SCOPED_TRACE(colours == Colours::console ? "console" : "terminal");
    Term t(4, 10);
    t.out.set_colours(colours);
    t.put(14, "new");
    t.put(7, " text\n");
    t.put(0x1F, "blue");
    t.frame();
    t.out.clear();
    t.put(7, "a\n\n\n\n\nb");  // scrolls
    t.frame();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 10; ++c) {
        ASSERT_EQ(t.shown.attr(r, c), 7) << r << "," << c;
        ASSERT_EQ(t.shown.terminal_colour(r, c), colours == Colours::terminal) << r << "," << c << "\n" << t.shown.dump();
      }
  }
}

TEST(FrameEncoder, TextThatScrollsTheScreenScrollsTheTerminal) {
  // The typewriter's text reaching the bottom: the terminal scrolls, and
  // only the new line is written.
  Term t(4, 20);
  t.put(7, "line0\nline1\nline2\nline3");
  t.frame();
  t.out.write("\nline4");
  std::string f = t.frame();
  EXPECT_EQ(f, "\n\rline4");
  EXPECT_EQ(t.shown.text(0), "line1");
  EXPECT_EQ(t.shown.text(3), "line4");
}

TEST(FrameEncoder, RedrawsAllWhenTheTerminalMayDiffer) {
  // After each of these the terminal shows something the output does not
  // know: the next frame starts from a blank screen and draws everything.
  struct Case {
    const char* name;
    void (*happen)(TermOutput&);
  } cases[] = {
      {"invalidate (a stop and continue)", [](TermOutput& o) { o.invalidate(); }},
      {"a new size", [](TermOutput& o) { o.set_size(6, 30); }},
      {"a message box closed", [](TermOutput& o) {
         o.box("T", "t");
         std::string f;
         o.take(f);
         o.redraw();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Term t(5, 20);
    t.put(14, "menu\n");
    t.put(7, "second");
    t.frame();
    c.happen(t.out);
    std::string f = t.frame();
    EXPECT_EQ(f.rfind("\x1b[0;37;40m\x1b[H\x1b[J", 0), 0u) << f;
    EXPECT_NE(f.find("menu"), std::string::npos);
    EXPECT_NE(f.find("second"), std::string::npos);
  }
  Term t(5, 20);
  t.out.set_size(5, 20);
  EXPECT_EQ(t.frame(), "") << "the same size changes nothing";
}

TEST(FrameEncoder, AnAmbiguousCharacterHoldsItsTwoCellsOnEveryTerminal) {
  // "“" is one cell on most Western terminals, two on Chinese ones, on a
  // UTF-8 terminal and on a GBK one (luit draws the GBK pair as its
  // Unicode character): the text after it stays in its own cells either way.
  for (bool utf8 : {true, false}) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(std::string(utf8 ? "UTF-8, " : "GBK, ") + (wide ? "two cells" : "one cell"));
      TermOutput out(utf8);
      TermModel shown(3, 20, wide);
      out.set_size(3, 20);
      out.cursor(false);
      auto frame = [&] {
        std::string f;
        out.take(f);
        shown.feed(utf8 ? f : gbk_to_utf8(f));  // luit: GBK to UTF-8, sequences unchanged
        EXPECT_EQ(shown.unknown(), "");
      };
      out.write("abcdefgh");
      frame();
      out.clear();
      out.write("新“奇X");
      frame();
      EXPECT_EQ(shown.text(0), wide ? U(u8"新“奇X") : U(u8"新“ 奇X"));
      out.move_to({0, 7});
      out.write("Y");
      frame();
      EXPECT_EQ(shown.text(0), wide ? U(u8"新“奇XY") : U(u8"新“ 奇XY"));
    }
  }
}

TEST(FrameEncoder, TheTitlesDotIsFullWidthAsOnTheConsole) {
  // "·" takes two cells on the console: a UTF-8 terminal gets U+30FB, two
  // cells wide on every terminal, whatever it does with ambiguous ones.
  for (bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "ambiguous two cells" : "ambiguous one cell");
    Term t(3, 20, wide);
    t.put(7, "新·奇纹");
    const std::string full_width = U(u8"新") + "\xE3\x83\xBB" + U(u8"奇纹");  // U+30FB
    EXPECT_EQ(t.frame(), full_width);
    EXPECT_EQ(t.shown.text(0), full_width);
  }
}

TEST(FrameEncoder, CellsThatMovedLeftAreDeletedWithNoWideCharacterLostOnKitty) {
  // The jet-pack's pillars scrolling by: one deletion moves the whole row.
  // kitty 0.26.5 loses a wide character that the deletion slides into the
  // cursor's column: where blanks before the first change repeat, the
  // deletion starts among them (nothing written again); at the left edge the
  // character is written again. Every terminal ends up showing the row.
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    const char* frame;
  } cases[] = {
      {"blanks before the pillars: the deletion starts among them", "x       墙      墙 我", "x     墙      墙 我",
       "\x1b[6G\x1b[2P"},
      {"a pillar at the left edge: written again", "  墙    墙 我墙", "墙    墙 我墙", "\r\x1b[2P\xE5\xA2\x99"},
  };
  for (bool kitty : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (kitty ? ", kitty" : ""));
      Term t(3, 30);
      if (kitty) t.shown.lose_wide_under_delete();
      EXPECT_EQ(t.redraw(c.before, c.after), c.frame);
      EXPECT_EQ(t.shown.text(0), gbk_to_utf8(c.after));
    }
  }
}

TEST(FrameEncoder, RandomScreensShowFrameByFrameAsDrawnWhole) {
  // Writes of text, wide and ambiguous characters, line breaks past the
  // bottom, colours, clears, moves, erases, boxes and new sizes, drawn
  // frame by frame on one terminal and each frame whole on a blank one:
  // both show the same cells. A fixed seed: the same run every time.
  const std::vector<std::string> pieces = {"a", "bc ", "墙", "  ", "我墙门", "·", "“好”", "\n", "\n\n\n", "\r",
                                           "\t", "0123456789", "怪 ", "\xFF", "  墙墙  "};
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (bool ambiguous_wide : {false, true}) {
    int rows = 6, cols = 13;
    TermOutput out(true), whole(true);
    TermModel shown(rows, cols, ambiguous_wide);
    shown.lose_wide_under_delete();  // as kitty 0.26.5: the output must not depend on how DCH treats them
    for (TermOutput* o : {&out, &whole}) o->set_size(rows, cols);
    for (int step = 0; step < 4000; ++step) {
      std::uint32_t what = next(100);
      std::string piece = pieces[next(static_cast<std::uint32_t>(pieces.size()))];
      Pos p{static_cast<int>(next(static_cast<std::uint32_t>(rows))), static_cast<int>(next(static_cast<std::uint32_t>(cols)))};
      int attr = static_cast<int>(next(4) == 0 ? 0x1F : next(16));
      bool resize = what == 99 && step % 3 == 0;
      if (resize) {
        int r = 3 + static_cast<int>(next(6)), c = 4 + static_cast<int>(next(12));
        if (r != rows || c != cols) {  // the old content is lost
          shown = TermModel(r, c, ambiguous_wide);
          shown.lose_wide_under_delete();
        }
        rows = r, cols = c;
      }
      for (TermOutput* o : {&out, &whole}) {
        if (resize) o->set_size(rows, cols);
        else if (what < 55) o->write(piece);
        else if (what < 70) o->set_attr(attr);
        else if (what < 75) o->clear();
        else if (what < 85) o->move_to(p);
        else if (what < 90) o->erase_to_end();
        else if (what < 92) o->cursor(p.col % 2 == 0);
        else if (what < 93) o->box("T", piece);
        else if (what < 95) o->redraw();
      }
      if (what < 93 && next(3) != 0) continue;  // a frame now and then
      std::string f;
      out.take(f);
      shown.feed(f);
      whole.invalidate();
      std::string w;
      whole.take(w);
      TermModel fresh(rows, cols, ambiguous_wide);
      fresh.feed(w);
      ASSERT_EQ(shown.unknown(), "");
      ASSERT_TRUE(shown.same_cells(fresh)) << "step " << step << "\nframe by frame:\n"
                                           << shown.dump() << "drawn whole:\n" << fresh.dump();
    }
  }
}

}  // namespace
}  // namespace qw::term
