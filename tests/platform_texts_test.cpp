// A pattern of the platform's texts filled in: the marks replaced in one
// pass, whatever their order or count, and nothing else touched.
#include <gtest/gtest.h>

#include <string>

#include "platform/texts.h"

namespace qw {
namespace {

TEST(FillIn, EachMarkItsValueAndNothingElse) {
  struct Case {
    const char* what;
    const char* pattern;
    std::string want;
  } cases[] = {
      {"in order", "{1} x {2}", "80 x 25"},
      {"out of order, one twice", "{2}/{1}/{2}", "25/80/25"},
      {"a mark without its value stays", "{1} {3}", "80 {3}"},
      {"not a mark", "{0} {x} {12} {", "{0} {x} {12} {"},
      {"after a double-byte character", "\xC1\xD0{1}", "\xC1\xD0" "80"},
      // GBK 0x81 0x7B: its second byte is a '{', then "1}".
      {"a character's second byte is no mark", "\x81{1}", "\x81{1}"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(fill_in(k.pattern, {"80", "25"}), k.want);
  }
  EXPECT_EQ(fill_in("{1}{2}", {"{2}", "x"}), "{2}x") << "a value holding a mark";
}

}  // namespace
}  // namespace qw
