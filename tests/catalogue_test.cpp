// The tables the catalogues become: a fixture catalogue through the same
// table maker and compiler as po/*.po.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/catalogue.h"

namespace qw {

extern const Catalogue kCatalogueFixture;

namespace {

TEST(Catalogue, TranslatedEntriesOnlyWithTheirBytes) {
  std::map<std::string, std::string> got;
  for (std::size_t i = 0; i < kCatalogueFixture.size; ++i)
    got[kCatalogueFixture.entries[i].id] = kCatalogueFixture.entries[i].text;
  // GBK on both sides, as the game's literals; the header, the fuzzy, the
  // untranslated and the obsolete entries are left out.
  const std::map<std::string, std::string> want = {
      {"门", "門"},
      {"规则1;[能量弹枪]\n\"引号\"\t\\", "Rule 1; [energy gun]\n\"quotes\"\t\\"},
      {"金币", "coins"},
  };
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace qw
