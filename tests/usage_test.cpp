// What --help prints: the usage line, the keys, and paths shown without
// their control bytes.
#include "shell/usage.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace qw {
namespace {

TEST(ShownPath, ControlBytesEscaped) {
  struct Case {
    const char* name;
    std::string path;
    bool utf8;
    std::string shown;
  } cases[] = {
      {"plain", "/usr/share/qiwen", true, "/usr/share/qiwen"},
      {"a title sequence", "/opt/\x1b]0;pwned\a/share", true, "/opt/\\x1B]0;pwned\\x07/share"},
      {"a line break and a tab", "/a\nb\tc", true, "/a\\x0Ab\\x09c"},
      {"DEL", "/a\x7f", true, "/a\\x7F"},
      {"a NUL inside", std::string("/a\0b", 4), true, "/a\\x00b"},
      {"C1 CSI as UTF-8", "/a\xc2\x9b" "31m", true, "/a\\xC2\\x9B31m"},
      {"C1 in a GBK locale is a character", "/a\xc2\x9b", false, "/a\xc2\x9b"},
      {"Chinese in UTF-8 stays", "/游戏/奇纹", true, "/游戏/奇纹"},
      {"a lone 0xC2 at the end stays", "/a\xc2", true, "/a\xc2"},
      {"Latin-1 supplement stays", "/caf\xc3\xa9", true, "/caf\xc3\xa9"},
  };
  for (const Case& k : cases) EXPECT_EQ(shown_path(k.path, k.utf8), k.shown) << k.name;
}

TEST(HelpText, UsageNamesEveryOptionAndTheKeys) {
  const std::string usage = kUsageText;
  EXPECT_NE(usage.find("qiwen [-h | --help | --version | --record"), std::string::npos) << usage;
  const std::string keys = kKeysText;
  // The keys of the main menu and of the levels, as the manual page lists them.
  for (const char* key : {"    1 ", "    2 ", "    9 ", "    S ", "Ctrl+E", "Ctrl+Z", "    G ", "    0 ",
                          "Ctrl+C", "W A S D", "Ctrl+W/A/S/D", "00000"})
    EXPECT_NE(keys.find(key), std::string::npos) << key;
}

}  // namespace
}  // namespace qw
