// Console attributes as SGR, with the console's colours and the terminal's.
#include "platform/term/sgr.h"

#include <gtest/gtest.h>

namespace qw::term {
namespace {

TEST(Sgr, MapsConsoleAttributesToTheSixteenColours) {
  struct Case {
    int attr;
    const char* console;   // grey on black as the console has them
    const char* terminal;  // grey and black the terminal's own defaults
  } cases[] = {
      {7, "\x1b[0;37;40m", "\x1b[0m"},          // plain
      {1, "\x1b[0;34;40m", "\x1b[0;34m"},       // blue
      {2, "\x1b[0;32;40m", "\x1b[0;32m"},       // green
      {3, "\x1b[0;36;40m", "\x1b[0;36m"},       // cyan
      {4, "\x1b[0;31;40m", "\x1b[0;31m"},       // red
      {5, "\x1b[0;35;40m", "\x1b[0;35m"},       // purple
      {6, "\x1b[0;33;40m", "\x1b[0;33m"},       // dark yellow
      {8, "\x1b[0;90;40m", "\x1b[0;90m"},       // grey: bright black
      {9, "\x1b[0;94;40m", "\x1b[0;94m"},       // bright blue
      {12, "\x1b[0;91;40m", "\x1b[0;91m"},      // bright red
      {13, "\x1b[0;95;40m", "\x1b[0;95m"},      // pink
      {14, "\x1b[0;93;40m", "\x1b[0;93m"},      // bright yellow
      {15, "\x1b[0;97;40m", "\x1b[0;97m"},      // bright white
      {0, "\x1b[0;30;40m", "\x1b[0;30m"},       // black
      {0x17, "\x1b[0;37;44m", "\x1b[0;44m"},    // plain on blue
      {0x1F, "\x1b[0;97;44m", "\x1b[0;97;44m"}, // bright white on blue
      {0x4E, "\x1b[0;93;41m", "\x1b[0;93;41m"}, // bright yellow on red
      {0xC0, "\x1b[0;30;101m", "\x1b[0;30;101m"},// black on bright red
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sgr(c.attr), c.console) << c.attr;
    EXPECT_EQ(sgr(c.attr, Colours::terminal), c.terminal) << c.attr;
  }
}

}  // namespace
}  // namespace qw::term
