// The console guard: code page 936 and the play input mode at start, and
// everything it changed put back exactly once.
#include "platform/windows/guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qw::win {
namespace {

// A console as the guard sees it, with a log of what was set.
struct FakeConsole : ConsoleApi {
  unsigned out_cp = 437, in_cp = 437;
  // The low three bits are the ones play mode clears: 0x1F7 without 0x007 is 0x1F0, and the log
  // prints the full value in decimal as 503.
  unsigned long mode = 0x1F7;  // what cmd.exe leaves: line, echo, processed, quick edit...
  int attribute = 0x1E;
  Cursor cur{25, true};
  // Clearing takes_936 makes both code page setters refuse 936 but still accept other pages;
  // clearing tells_mode makes reading the input mode fail.
  bool takes_936 = true, tells_mode = true;
  std::vector<std::string> log;

  bool output_cp(unsigned* cp) override { return *cp = out_cp, true; }
  bool set_output_cp(unsigned cp) override {
    // Logged before the refusal below, so a refused attempt leaves an entry too.
    log.push_back("out " + std::to_string(cp));
    if (cp == kGbkCodePage && !takes_936) return false;
    return out_cp = cp, true;
  }
  bool input_cp(unsigned* cp) override { return *cp = in_cp, true; }
  bool set_input_cp(unsigned cp) override {
    log.push_back("in " + std::to_string(cp));
    if (cp == kGbkCodePage && !takes_936) return false;
    return in_cp = cp, true;
  }
  // When the mode can't be told, the && stops before the assignment and *m keeps whatever the
  // caller had in it.
  bool input_mode(unsigned long* m) override { return tells_mode && (*m = mode, true); }
  bool set_input_mode(unsigned long m) override {
    log.push_back("mode " + std::to_string(m));
    return mode = m, true;
  }
  bool attr(int* a) override { return *a = attribute, true; }
  bool set_attr(int a) override {
    log.push_back("attr " + std::to_string(a));
    return attribute = a, true;
  }
  bool cursor(Cursor* c) override { return *c = cur, true; }
  bool set_cursor(const Cursor& c) override {
    log.push_back("cursor " + std::to_string(c.size) + (c.visible ? " shown" : " hidden"));
    return cur = c, true;
  }
};

TEST(ConsoleGuardTest, TakesOverAndPutsEverythingBackOnce) {
  FakeConsole con;
  {
    ConsoleGuard g(con);
    EXPECT_EQ(con.out_cp, 936u);
    EXPECT_EQ(con.in_cp, 936u);
    EXPECT_EQ(con.mode, 0x1F0u) << "no processed input, no line editing, no echo; the rest as found";
    g.line();
    EXPECT_EQ(con.mode, 0x1F7u);
    g.play();
    EXPECT_EQ(con.mode, 0x1F0u);
    // What the game does meanwhile.
    con.attribute = 13;
    con.cur = {1, false};
    // Drops the entries from construction, line() and play(), so the comparison below sees what
    // restore() alone sets.
    con.log.clear();
    g.restore();
    // Order counts here: the input code page goes back before the output one, both after the mode.
    // The attribute 0x1E is logged as 30.
    EXPECT_EQ(con.log, (std::vector<std::string>{"attr 30", "cursor 25 shown", "mode 503", "in 437", "out 437"}));
    g.restore();
    // After a restore, line() must not touch the mode either; a sixth entry would show that it
    // did.
    g.line();
    EXPECT_EQ(con.log.size(), 5u) << "a second way out finds nothing left to do";
    EXPECT_TRUE(g.restored());
  }
  EXPECT_EQ(con.log.size(), 5u) << "nor does the destructor";
}

TEST(ConsoleGuardTest, TheDestructorPutsTheConsoleBack) {
  FakeConsole con;
  { ConsoleGuard g(con); }
  EXPECT_EQ(con.out_cp, 437u);
  EXPECT_EQ(con.in_cp, 437u);
  EXPECT_EQ(con.mode, 0x1F7u);
  EXPECT_EQ(con.attribute, 0x1E);
}

TEST(ConsoleGuardTest, ACodePageNotChangedIsNotPutBack) {
  FakeConsole on_936;
  on_936.out_cp = on_936.in_cp = 936;
  {
    ConsoleGuard g(on_936);
  }
  // rfind with position 0 matches only at the start of the entry, so npos means the entry is no
  // output code page call.
  for (const auto& entry : on_936.log) EXPECT_EQ(entry.rfind("out", 0), std::string::npos) << entry;
  for (const auto& entry : on_936.log) EXPECT_EQ(entry.rfind("in ", 0), std::string::npos) << entry;

  FakeConsole refuses;
  refuses.takes_936 = false;
  {
    ConsoleGuard g(refuses);
    // The refused attempts at 936 are already in the log; clearing it leaves only what the
    // destructor does.
    refuses.log.clear();
  }
  EXPECT_EQ(refuses.log, (std::vector<std::string>{"attr 30", "cursor 25 shown", "mode 503"}));
  EXPECT_EQ(refuses.out_cp, 437u);
}

TEST(ConsoleGuardTest, AnUnreadableInputModeIsLeftAlone) {
  FakeConsole con;
  con.tells_mode = false;
  {
    ConsoleGuard g(con);
    g.line();
    g.play();
  }
  // Checked after the scope closes, so the destructor's restore is covered as well as line() and
  // play().
  for (const auto& entry : con.log) EXPECT_EQ(entry.rfind("mode", 0), std::string::npos) << entry;
}

}  // namespace
}  // namespace qw::win
