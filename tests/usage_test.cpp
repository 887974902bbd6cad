// The command line: what the arguments ask for, what --help prints, and
// paths shown without their control bytes.
#include "shell/usage.h"
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qw {
namespace {

// The arguments as one line, for a failure's message.
std::string joined(const std::vector<std::string_view>& args) {
  std::string line;
  for (auto w : args) line += std::string(w) + " ";
  return line;
}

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

// What the command line asks for, every option and every way it is refused.
TEST(Arguments, EachCommandLineAsksForOneThing) {
  using A = Args;
  struct Case {
    std::vector<std::string_view> args;
    A::Action action;
    std::string file;
    double speed;
    std::string error;  // refused: the message, or the unknown argument
  } cases[] = {
      {{}, A::play, "", 1, ""},
      {{"--help"}, A::help, "", 1, ""},
      {{"-h", "--nope"}, A::help, "", 1, ""},
      {{"--version"}, A::version, "", 1, ""},
      {{"--record", "a.qwr"}, A::record, "a.qwr", 1, ""},
      {{"--record", "-h"}, A::record, "-h", 1, ""},
      {{"--replay", "a.qwr"}, A::replay, "a.qwr", 1, ""},
      {{"--replay", "a.qwr", "--speed", "100"}, A::replay, "a.qwr", 100, ""},
      {{"--speed", "0.1", "--replay", "a.qwr"}, A::replay, "a.qwr", 0.1, ""},
      {{"--replay", "a", "--speed", "2.5", "--speed", "3"}, A::replay, "a", 3, ""},
      {{"--record"}, A::refused, "", 1, "--record 需要一个文件名 (--record needs a file name)\n"},
      {{"--replay"}, A::refused, "", 1, "--replay 需要一个文件名 (--replay needs a file name)\n"},
      {{"--replay", "a", "--speed"}, A::refused, "", 1, "--speed 需要一个倍数 (--speed needs a number)\n"},
      {{"--speed", "2"}, A::refused, "", 1, "--speed 只用于 --replay (--speed goes with --replay)\n"},
      {{"--record", "a", "--speed", "2"}, A::refused, "", 1, "--speed 只用于 --replay (--speed goes with --replay)\n"},
      {{"--record", "a", "--replay", "b"}, A::refused, "", 1,
       "--record 与 --replay 不能同时使用 (--record and --replay exclude each other)\n"},
      {{"--nope"}, A::refused, "", 1, "--nope"},
      {{"--record", "a", "play"}, A::refused, "", 1, "play"},
  };
  for (const Case& k : cases) {
    const Args a = parse_args(k.args);
    const std::string line = joined(k.args);
    EXPECT_EQ(a.action, k.action) << line;
    EXPECT_EQ(a.file, k.file) << line;
    EXPECT_EQ(a.speed, k.speed) << line;
    EXPECT_EQ(a.is_unknown ? a.unknown : a.error, k.error) << line;
  }
  // The speed's range, its ends included, and what is no number.
  for (const char* bad : {"0.0999", "100.001", "0", "-1", "nan", "inf", "", "2x", "1e3"}) {
    const Args a = parse_args({"--replay", "a", "--speed", bad});
    EXPECT_EQ(a.action, A::refused) << bad;
    EXPECT_EQ(a.error, "回放速度应在0.1到100之间 (--speed takes a number from 0.1 to 100)\n") << bad;
  }
}

// --lang goes with any action; an unknown language, or none, is refused. The
// name it keeps is the last one given before the action was decided.
TEST(Arguments, TheLanguageGoesWithEveryAction) {
  using A = Args;
  const std::string refusal = "--lang 只接受 zh-Hans、zh-Hant 或 en (--lang takes zh-Hans, zh-Hant or en)\n";
  struct Case {
    std::vector<std::string_view> args;
    A::Action action;
    std::string lang, error;
  } cases[] = {
      {{"--lang", "en"}, A::play, "en", ""},
      {{"--lang", "zh-Hant", "--record", "a"}, A::record, "zh-Hant", ""},
      {{"--replay", "a", "--lang", "en", "--lang", "zh-Hans"}, A::replay, "zh-Hans", ""},
      {{"--lang", "en", "--help"}, A::help, "en", ""},
      {{"--help", "--lang", "en"}, A::help, "", ""},  // --help acts at once
      {{"--lang", "en", "--speed", "2"}, A::refused, "en", "--speed 只用于 --replay (--speed goes with --replay)\n"},
      {{"--lang", "fr"}, A::refused, "", refusal},
      {{"--lang", "zh-TW"}, A::refused, "", refusal},
      {{"--lang"}, A::refused, "", refusal},
  };
  for (const Case& k : cases) {
    const Args a = parse_args(k.args);
    const std::string line = joined(k.args);
    EXPECT_EQ(a.action, k.action) << line;
    EXPECT_EQ(a.lang, k.lang) << line;
    EXPECT_EQ(a.error, k.error) << line;
  }
}

}  // namespace
}  // namespace qw
