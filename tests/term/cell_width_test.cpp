// Which characters every terminal shows two cells wide.
#include "platform/term/cell_width.h"

#include <gtest/gtest.h>

namespace qw::term {
namespace {

TEST(CellWidth, OnlyEastAsianWideAndFullwidthAreTwoCellsEverywhere) {
  struct Case {
    const char8_t* utf8;
    bool wide;
  } cases[] = {
      {u8"墙", true},   {u8"我", true},  {u8"。", true},   // CJK, ideographic punctuation
      {u8"・", true},   {u8"Ａ", true},  {u8"￥", true},   // katakana middle dot, fullwidth forms
      {u8"·", false},  {u8"α", false}, {u8"Ж", false},  // Latin-1, Greek, Cyrillic: ambiguous
      {u8"─", false},  {u8"“", false}, {u8"a", false},   // box drawing, quotes, ASCII
  };
  for (const Case& c : cases) {
    std::string_view u(reinterpret_cast<const char*>(c.utf8));
    EXPECT_EQ(always_wide(u), c.wide) << u;
  }
}

}  // namespace
}  // namespace qw::term
