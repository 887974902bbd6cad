// The login: the screen, the save code decoded in its order, the fatal bad
// code, the network answer and the version check (scripted downloads).
#include <array>
#include <fstream>

#include "shell/game.h"
#include "shell_support.h"
#include "support/game_test.h"

namespace qw {
namespace {

using testing::GameTest;
using testing::show;
using testing::SiteEnv;
using testing::u8;
using testing::WaitLog;

using LoginTest = GameTest;

const char kSite[] = "http://127.0.0.1:9";
const std::string kVersionUrl = std::string(kSite) + "/nvx/data.txt";

int count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

TEST_F(LoginTest, ScreensInOrder) {
  s.line("00000").line("0");
  s.show_cursor(false);
  ASSERT_TRUE(run([&] { read(s); }));
  ASSERT_EQ(s.clears(), 3) << s.utf8();
  EXPECT_EQ(show(s.screens()[1]), show(testing::with_banner({
                                       {7, "当前版本:v1.1-pre1\n"},
                                       {8, "离线登录\n"},
                                       {10, "请输入读档码(./file/userdata.txt)\n"},
                                       {9, "初始存档码:00000\n"},
                                       {10, "是否允许游戏访问您的网络?(0否/1是)\n"},
                                   })));
  EXPECT_EQ(show(s.screens()[2]), show({{10, "资源加载中,请稍候...\n"}}));
  EXPECT_EQ(s.text(), "");
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_TRUE(s.sleeps().empty());
}

TEST_F(LoginTest, CodesDecode) {
  struct Case {
    const char* code;
    int coin, cs1, cs2;
    std::array<int, 3> ac;
    std::array<int, 2> shop;
    int errors;  // "读入数据错误" lines
  } cases[] = {
      {"00000", 0, 0, 0, {0, 0, 0}, {0, 0}, 0},
      {"6c510", 60, 3, 0, {1, 0, 1}, {1, 0}, 0},
      {"Rg73a", 250, 7, 1, {1, 1, 1}, {1, 1}, 0},
      {"0gaA0", 0, 7, 0, {0, 1, 0}, {0, 1}, 0},  // index 10 either case
      {"0bF80", 0, 2, 0, {1, 1, 1}, {0, 0}, 0},  // bits past the flags are dropped
      {"0a04b", 0, 1, 2, {0, 0, 0}, {0, 0}, 0},
      {"I0000", 0, 0, 0, {0, 0, 0}, {0, 0}, 0},  // not a coin character: 0, silently
      {"9a7x0", 90, 1, 0, {1, 1, 1}, {0, 0}, 1},
      {"00x70", 0, 0, 0, {0, 0, 0}, {1, 1}, 1},
      {"0ayz0", 0, 1, 0, {0, 0, 0}, {0, 0}, 2},
      {"00G00", 0, 0, 0, {0, 0, 0}, {0, 0}, 1},  // G is past F
      {"0000", 0, 0, 0, {0, 0, 0}, {0, 0}, 0},
      {"5g", 50, 7, 0, {0, 0, 0}, {0, 0}, 0},
      {"6", 60, 0, 0, {0, 0, 0}, {0, 0}, 0},
      {"3c21a*?x", 30, 3, 1, {0, 1, 0}, {1, 0}, 0},  // past the fifth: ignored
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    // What an earlier code left must all be replaced.
    coin = 999, ac[0] = ac[1] = ac[2] = 1, shop[0] = shop[1] = 1, cs[1] = cs[2] = 5;
    t.line(k.code).line("0");
    ASSERT_TRUE(run([&] { read(t); })) << k.code;
    EXPECT_EQ(coin, k.coin) << k.code;
    EXPECT_EQ(cs[1], k.cs1) << k.code;
    EXPECT_EQ(cs[2], k.cs2) << k.code;
    EXPECT_EQ((std::array{ac[0], ac[1], ac[2]}), k.ac) << k.code;
    EXPECT_EQ((std::array{shop[0], shop[1]}), k.shop) << k.code;
    const std::string login = t.screens()[1].text();
    EXPECT_EQ(count(login, "读入数据错误,请检查你的输入\n"), k.errors) << k.code;
    EXPECT_EQ(t.slept_ms(), 1000 * k.errors) << k.code;
    EXPECT_LT(login.find("初始存档码"), login.find("是否允许")) << k.code;
  }
  install(&s);
}

TEST_F(LoginTest, BadProgressEndsTheGame) {
  struct Case {
    const char* code;
    int errors_first;  // "读入数据错误" lines before the fatal one
  } cases[] = {
      {"01000", 0}, {"0h000", 0}, {"0A000", 0}, {"0*000", 0},
      {"00009", 0}, {"0a00h", 0}, {"0000G", 0},
      {"0hx00", 1},  // the flag error shows first
      {"0axy9", 2},
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    t.line(k.code).line("1");
    try {
      read(t);
      ADD_FAILURE() << k.code << ": the login went on";
    } catch (const ScriptExit& e) {
      EXPECT_EQ(e.status, 1) << k.code;
      EXPECT_EQ(e.farewell, "读入存档码错误,代码:0x01\n") << k.code;
    }
    const std::string text = t.text();
    const std::string fatal = "读入存档码错误,代码:0x01\n";
    ASSERT_NE(text.find(fatal), std::string::npos) << k.code << "\n" << t.utf8();
    EXPECT_EQ(text.substr(text.size() - fatal.size()), fatal) << k.code << ": the fatal line comes last";
    EXPECT_EQ(t.attr_of(fatal), 12) << k.code;
    EXPECT_EQ(count(text, "读入数据错误,请检查你的输入\n"), k.errors_first) << k.code;
    EXPECT_EQ(t.sleeps().back(), 1000) << k.code << ": one second on the error line";
    EXPECT_EQ(t.slept_ms(), 1000 * (k.errors_first + 1)) << k.code;
    EXPECT_EQ(t.attr(), 7) << k.code;
    EXPECT_EQ(text.find("是否允许"), std::string::npos) << k.code << ": no network question";
    EXPECT_TRUE(t.downloads().empty()) << k.code;
  }
  install(&s);
}

TEST_F(LoginTest, ErrorLinesAreUpDuringTheirSecond) {
  // A bad flag character ("读入数据错误"), then a bad progress character: each
  // line is on the screen while its one-second wait runs.
  WaitLog t;
  ScriptRun r(t);
  t.line("0ax09");
  EXPECT_THROW(read(t), ScriptExit);
  std::vector<std::string> last_lines;
  for (const auto& w : t.waits_seen) {
    if (w.key || w.ms != 1000) continue;
    const std::size_t end = w.shown.rfind('\n', w.shown.size() - 2);
    last_lines.push_back(u8(w.shown.substr(end + 1)));
  }
  EXPECT_EQ(last_lines, (std::vector<std::string>{u8("读入数据错误,请检查你的输入\n"), u8("读入存档码错误,代码:0x01\n")}));
  install(&s);
}

TEST_F(LoginTest, NetworkAnswerAndVersionFile) {
  struct Case {
    const char* name;
    std::optional<std::string> site;
    std::vector<std::string> lines;  // the code line first
    std::optional<std::string> served;
    int ly, news;
    bool downloads;
  } cases[] = {
      {"newer version", kSite, {"00000", "1"}, "3", 1, 1, true},
      {"windows line end", kSite, {"00000", "1"}, "3\r\n", 1, 1, true},
      {"only the first line counts", kSite, {"00000", "1"}, "3\nold", 1, 1, true},
      {"other first line", kSite, {"00000", "1"}, "33", 1, 0, true},
      {"second line only", kSite, {"00000", "1"}, "\n3", 1, 0, true},
      {"empty file", kSite, {"00000", "1"}, "", 1, 0, true},
      {"download fails", kSite, {"00000", "1"}, std::nullopt, 1, 0, true},
      {"trailing slash", std::string(kSite) + "/", {"00000", "1"}, "3", 1, 1, true},
      {"answer 0", kSite, {"00000", "0"}, "3", 0, 0, false},
      {"answer 2", kSite, {"00000", "2"}, "3", 2, 0, false},
      {"not a number", kSite, {"00000", "yes"}, "3", 0, 0, false},
      {"too large for an int", kSite, {"00000", "4294967297"}, "3", 0, 0, false},
      {"negative", kSite, {"00000", "-1"}, "3", -1, 0, false},
      {"a sign alone", kSite, {"00000", "-"}, "3", 0, 0, false},
      {"the largest 64-bit number", kSite, {"00000", "9223372036854775807"}, "3", 0, 0, false},
      {"2^64 + 1 does not wrap to 1", kSite, {"00000", "18446744073709551617"}, "3", 0, 0, false},
      {"answer on the code line", kSite, {"00000 1"}, "3", 1, 1, true},
      {"word on the code line", kSite, {"00000 x 1"}, "3", 0, 0, false},
      {"no site", "", {"00000", "1"}, "3", 1, 0, false},
  };
  for (const Case& k : cases) {
    Script t;
    ScriptRun r(t);
    SiteEnv env(k.site);
    std::filesystem::remove("data.txt");
    for (const auto& l : k.lines) t.line(l);
    if (k.served) t.serve(kVersionUrl, *k.served);
    ASSERT_TRUE(run([&] { read(t); })) << k.name;
    EXPECT_EQ(ly, k.ly) << k.name;
    EXPECT_EQ(news, k.news) << k.name;
    EXPECT_EQ(t.downloads(), k.downloads ? std::vector<std::string>{kVersionUrl} : std::vector<std::string>{})
        << k.name;
    if (!k.downloads) {
      EXPECT_FALSE(std::filesystem::exists("data.txt")) << k.name << ": untouched";
    }
    news = 0;
  }
  install(&s);
}

TEST_F(LoginTest, AFailedDownloadDoesNotReadAnOldVersionFile) {
  SiteEnv env(kSite);
  put_file("data.txt", "3");  // left from an earlier start
  s.line("00000").line("1");
  ASSERT_TRUE(run([&] { read(s); }));
  EXPECT_EQ(s.downloads().size(), 1u);
  EXPECT_EQ(news, 0);
}

TEST_F(LoginTest, NewsIsNeverTakenBack) {
  SiteEnv env(kSite);
  news = 1;
  s.line("00000").line("0");
  ASSERT_TRUE(run([&] { read(s); }));
  EXPECT_EQ(news, 1);
}

TEST_F(LoginTest, ANonNumberAnswerLeavesTheStreamClean) {
  // The rest of the answer's line goes; the next read (a re-entered code,
  // the code of level 3) starts on the next line with a sound stream.
  s.line("00000").line("no thanks").line("next");
  ASSERT_TRUE(run([&] { read(s); }));
  EXPECT_EQ(ly, 0);
  EXPECT_FALSE(s.failed());
  EXPECT_EQ(s.read_word(), "next");
}

TEST_F(LoginTest, ReEnteringReadsTheNextLines) {
  s.line("6c510").line("x").line("0g00a").line("0");
  ASSERT_TRUE(run([&] { read(s); }));
  ASSERT_TRUE(run([&] { read(s); }));
  EXPECT_EQ(coin, 0);
  EXPECT_EQ(cs[1], 7);
  EXPECT_EQ(cs[2], 1);
  EXPECT_EQ(ac[0], 0);
}

// A site the game will not use is told, with the reason; no download is tried.
TEST_F(LoginTest, ARefusedSiteIsToldAtTheNetworkQuestion) {
  const std::string scheme = "QIWEN_SITE 不是以 http:// 或 https:// 开头的网址,游戏不联网\n";
  const std::string bytes = "QIWEN_SITE 含有空格、控制字符或非ASCII字符,游戏不联网\n";
  struct Case {
    std::string site, told;
  } cases[] = {
      {"", ""},
      {"https://example.org/game", ""},
      {"HTTP://example.org", ""},
      {"file:///etc", scheme},
      {"javascript:alert(1)", scheme},
      {"-oProxyCommand=x", scheme},
      {"example.org", scheme},
      {"http://example.org/a b", bytes},
      {"http://例子.cn", bytes},
      {"http://example.org/\x1b[2J", bytes},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(site_refusal(k.site), k.told) << k.site;
    if (k.told.empty()) continue;
    WaitLog t;
    ScriptRun r(t);
    SiteEnv env(k.site);
    t.line("00000").line("1");
    ASSERT_TRUE(run([&] { read(t); })) << k.site;
    EXPECT_TRUE(t.downloads().empty()) << k.site;
    const Screen* shown = t.last_with(k.told);
    ASSERT_NE(shown, nullptr) << k.site << "\n" << t.utf8();
    EXPECT_EQ(shown->attr_of(k.told), 12) << k.site;
    bool up = false;  // on the screen during a second's wait
    for (const auto& w : t.waits_seen)
      up = up || (!w.key && w.ms == 1000 && w.shown.size() >= k.told.size() &&
                  w.shown.compare(w.shown.size() - k.told.size(), k.told.size(), k.told) == 0);
    EXPECT_TRUE(up) << k.site;
  }
  // The colour in force before it is put back.
  Script t;
  ScriptRun r(t);
  t.set_attr(11);
  EXPECT_TRUE(tell_refused_site(t, "file:///etc"));
  EXPECT_EQ(t.attr(), 11);
  install(&s);
}

TEST_F(LoginTest, SiteSetting) {
  {
    SiteEnv env("https://example.org/game//");
    EXPECT_EQ(site(), "https://example.org/game");
  }
  {
    SiteEnv env("");
    EXPECT_EQ(site(), "") << "set but empty: no site, even over a default";
  }
}

}  // namespace
}  // namespace qw
