// The game in its three languages: which one the player gets, the look-up,
// and every level won and every hub screen shown in each, fitting the
// console and speaking only the language chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "levels/maze.h"
#include "platform/screen_fit.h"
#include "platform/text.h"
#include "platform/texts.h"
#include "shell/catalogue.h"
#include "shell/choose_lang.h"
#include "shell/game.h"
#include "shell/lang.h"
#include "shell/state.h"
#include "support/flight.h"
#include "support/game_test.h"
#include "support/maze_test.h"

#ifndef _WIN32
#include <iconv.h>
#endif

namespace qw {
namespace {

using testing::GameTest;
using testing::u8;

// Whether one character (UTF-8) has a Big5 form; true where the C library
// has no iconv to ask (Windows: the catalogues' check in CI covers Big5).
bool in_big5(const std::string& utf8) {
#ifdef _WIN32
  (void)utf8;
  return true;
#else
  static iconv_t cd = iconv_open("BIG5", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return true;
  char out[8];
  char* src = const_cast<char*>(utf8.data());
  char* dst = out;
  std::size_t in_left = utf8.size(), out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return iconv(cd, &src, &in_left, &dst, &out_left) != static_cast<std::size_t>(-1);
#endif
}
using testing::route;

// --- choosing -------------------------------------------------------------------

TEST(LanguageChoice, TheOptionThenQiwenLangThenTheLocale) {
  const Language H = Language::zh_Hans, T = Language::zh_Hant, E = Language::en;
  struct Case {
    const char* option;
    const char* qiwen_lang;
    LocaleEnv env;
    Language want;
  } cases[] = {
      {nullptr, "", {}, H},                                      // nothing at all
      {nullptr, "", {"", "C", "", ""}, H},                       // C
      {nullptr, "", {"", "", "", "POSIX"}, H},                   // POSIX
      {nullptr, "", {"", "", "", "C.UTF-8"}, H},
      {nullptr, "", {"", "", "", "zh_CN.UTF-8"}, H},
      {nullptr, "", {"", "", "", "zh_SG.GBK"}, H},
      {nullptr, "", {"", "", "", "zh"}, H},
      {nullptr, "", {"", "", "", "zh_TW.UTF-8"}, T},
      {nullptr, "", {"", "", "", "zh_HK.Big5-HKSCS"}, T},
      {nullptr, "", {"", "", "", "zh_MO"}, T},
      {nullptr, "", {"", "", "", "zh-Hant"}, T},                 // a script tag
      {nullptr, "", {"", "", "", "zh_Hant_SG"}, T},
      {nullptr, "", {"", "", "", "zh-Hans-TW"}, H},              // the script wins over the region
      {nullptr, "", {"", "", "", "en_GB.UTF-8"}, E},
      {nullptr, "", {"", "", "", "fr_FR.UTF-8"}, H},             // a language the game lacks
      {nullptr, "", {"", "", "en_US.UTF-8", "zh_TW.UTF-8"}, E},  // LC_MESSAGES over LANG
      {nullptr, "", {"", "zh_HK.UTF-8", "en_US", "zh_CN"}, T},   // LC_ALL over both
      {nullptr, "", {"", "C", "", "zh_TW.UTF-8"}, H},            // LC_ALL=C says C
      {nullptr, "", {"en", "zh_CN.UTF-8", "", ""}, E},           // LANGUAGE first
      {nullptr, "", {"fr:de:zh_TW:en", "", "", "zh_CN"}, T},     // its first language the game has
      {nullptr, "", {"fr:de", "", "", "en_US"}, E},              // none: the locale decides
      {nullptr, "zh-Hant", {"en", "en", "en", "en"}, T},         // QIWEN_LANG over the locale
      {nullptr, "EN", {"", "", "", "zh_TW"}, E},
      {nullptr, "klingon", {"", "", "", "zh_TW"}, T},            // an unknown one is passed over
      {"en", "zh-Hant", {"", "", "", "zh_TW"}, E},               // --lang over everything
      {"zh-Hans", "en", {"en", "", "", ""}, H},
      {"zh_hant", "", {}, T},
  };
  for (const Case& k : cases)
    EXPECT_EQ(choose_language(k.option, k.qiwen_lang, k.env), k.want)
        << (k.option ? k.option : "-") << " / " << k.qiwen_lang << " / " << k.env.language << " "
        << k.env.lc_all << " " << k.env.lc_messages << " " << k.env.lang;
}

TEST(LanguageChoice, OnlyThreeNamesForTheOption) {
  for (const char* bad : {"", "zh", "zh-CN", "zh-TW", "english", "en-US", "zh-Hant-TW"})
    EXPECT_FALSE(language_named(bad)) << bad;
}

// --- the look-up ----------------------------------------------------------------

// Puts 简体 back after a test, whatever it set.
class InLanguage : public GameTest {
 protected:
  ~InLanguage() override { set_language(Language::zh_Hans); }
};

TEST_F(InLanguage, TheOriginalIsItsOwnText) {
  const char* text = "按任意键返回首页";
  EXPECT_EQ(tr(text), text) << "简体 hands back the very literal";
}

TEST_F(InLanguage, EveryEntryIsFoundAndAnUnknownTextStaysAsItIs) {
  for (auto [lang, cat] : {std::pair{Language::zh_Hant, &kCatalogueZhHant}, {Language::en, &kCatalogueEn}}) {
    set_language(lang);
    for (std::size_t i = 0; i < cat->size; ++i) {
      // The id as another copy of its bytes: looked up by content, not address.
      const std::string id = cat->entries[i].id;
      EXPECT_STREQ(tr(id.c_str()), cat->entries[i].text) << u8(id);
    }
    const char* unknown = "没有这句话";
    EXPECT_EQ(tr(unknown), unknown);
  }
}

// The platform's own texts come from the game: in 简体 the very originals the
// platform holds (the shell's literals have not drifted from them), in the
// others the catalogue's, whole, their numbers in place.
TEST_F(InLanguage, ThePlatformsTextsFollowTheLanguage) {
  const PlatformTexts original;
  struct Field {
    std::string PlatformTexts::*text;
    bool translated;  // checked to differ from the original in another language
  };
  const Field kFields[] = {
      {&PlatformTexts::size_line, false},      {&PlatformTexts::ok_button, false},
      {&PlatformTexts::replay_over, false},    {&PlatformTexts::replay_cut, false},
      {&PlatformTexts::replay_diverged, true}, {&PlatformTexts::record_caption, false},
      {&PlatformTexts::record_failed, false},  {&PlatformTexts::no_terminal, true},
      {&PlatformTexts::terminal_modes, true},  {&PlatformTexts::input_ended, true},
      {&PlatformTexts::no_console, true},
  };
  struct Case {
    Language lang;
    const char8_t *size, *button, *over, *cut, *unwritten;
  } cases[] = {
      {Language::zh_Hans, u8"终端窗口太小:这个画面需要 80 列 x 25 行,现在是 60 列 x 20 行.请把窗口调大.", u8"[ 确定 ]",
       u8"回放结束 (the replay is over)\n",
       u8"回放结束,回放文件在第7行中断 (the replay is over; the file is cut short in line 7)\n",
       u8"无法写入回放文件 a.qwr: disk full\n录制已停止,游戏继续。"},
      {Language::zh_Hant, u8"終端視窗太小:這個畫面需要 80 欄 x 25 列,現在是 60 欄 x 20 列.請把視窗調大.", u8"[ 確定 ]",
       u8"回放結束 (the replay is over)\n",
       u8"回放結束,回放檔案在第7行中斷 (the replay is over; the file is cut short in line 7)\n",
       u8"無法寫入回放檔案 a.qwr: disk full\n錄製已停止,遊戲繼續。"},
      {Language::en, u8"Window too small: this screen needs 80 columns x 25 rows, it has 60 x 20.", u8"[ OK ]",
       u8"the replay is over\n", u8"the replay is over; the file is cut short in line 7\n",
       u8"Cannot write the replay file a.qwr: disk full\nRecording stopped; the game goes on."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.lang));
    set_language(k.lang);
    const PlatformTexts& t = platform_texts();
    auto str = [](const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); };
    EXPECT_EQ(u8(size_line(80, 25, 60, 20)), str(k.size));
    EXPECT_EQ(u8(t.ok_button), str(k.button));
    EXPECT_EQ(u8(t.replay_over), str(k.over));
    EXPECT_EQ(u8(fill_in(t.replay_cut, {"7"})), str(k.cut));
    EXPECT_EQ(u8(fill_in(t.record_failed, {"a.qwr", "disk full"})), str(k.unwritten));
    // No translation loses a number: each of the window's four is shown.
    const std::string line = size_line(123, 45, 67, 8);
    for (const char* n : {"123", "45", "67", "8"}) EXPECT_NE(line.find(n), std::string::npos) << n;
    // 简体: every text is the original. Another language: the texts not
    // compared whole above are at least translated. (How the terminal's
    // refusals read is tests/cli's: the game without one.)
    for (const Field& f : kFields) {
      if (k.lang == Language::zh_Hans) {
        EXPECT_EQ(t.*f.text, original.*f.text) << u8(original.*f.text);
      } else if (f.translated) {
        EXPECT_NE(t.*f.text, original.*f.text) << "translated: " << u8(original.*f.text);
      }
    }
  }
  set_language(Language::zh_Hans);
  EXPECT_EQ(platform_texts().ok_button, original.ok_button) << "back to 简体: the originals again";
}

// --- every language: the wins, the screens ---------------------------------------

// The characters that are pictures, not words: the maze glyphs and the title
// banner. They stay in every language.
const std::string kPictures = "墙门钥电弹怪墨光糖樯花喷刺我石炸新·奇纹迷阵录";

bool is_picture(const std::string& gbk_char) {
  for (std::size_t i = 0; i + 1 < kPictures.size(); i += 2)
    if (kPictures.compare(i, 2, gbk_char) == 0) return true;
  return false;
}

// The console's size: 80 columns; the rows a screen needed in 简体, or the
// console's 25 when it needed fewer.
constexpr std::size_t kColumns = 80;
constexpr std::size_t kRows = 25;

// What is wrong with one screen in `lang`: a line wider than the console,
// more rows than allowed, or a character of another language (English:
// any word in Chinese characters; 繁體: any character Big5 lacks, as the
// simplified ones are). Empty when nothing is.
std::string fault(const Screen& sc, Language lang, std::size_t rows_allowed) {
  const std::vector<std::string> lines = sc.lines();
  if (lines.size() > rows_allowed) return "rows: " + std::to_string(lines.size());
  for (const std::string& line : lines) {
    if (line.size() > kColumns) return "too wide: " + gbk_to_utf8(line);
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (static_cast<unsigned char>(line[i]) < 0x80) continue;
      const std::string ch = line.substr(i++, 2);
      if (is_picture(ch)) continue;
      if (lang == Language::en) return "Chinese in English: " + gbk_to_utf8(line);
      if (lang == Language::zh_Hant && !in_big5(gbk_to_utf8(ch)))
        return "not 繁體 (" + gbk_to_utf8(ch) + "): " + gbk_to_utf8(line);
    }
  }
  return {};
}

// One walk: the globals it starts from and the keys, and what must hold
// after it in every language.
struct Walk {
  const char* name;
  std::function<void(Script&)> play;    // sets the globals, scripts the keys, runs
  std::function<bool()> won;            // the state it must leave
};

void intro_key(Script& s, int level) {
  if (maze::intro_due(level)) s.press('X');
}

const std::vector<Walk>& walks() {
  static const std::vector<Walk> w = {
      {"Level1", [](Script& s) { c[1] = 1; intro_key(s, 1); route(s, "SSSDDDDDSDDSSAAASAAAA DDDDWDDDWWWWWW SSSSSSAAAWAAAA DDDDSSAAAA ."); case1(s); },
       [] { return cs[1] == 1 && coin == 10; }},
      {"Level2", [](Script& s) { c[1] = 1; cs[1] = 1; intro_key(s, 2); route(s, "W. T. D."); case2(s); },
       [] { return cs[1] == 2; }},
      {"Level3", [](Script& s) {
         c[1] = 1; cs[1] = 2; intro_key(s, 3); qw::srand(1);
         s.line("731");
         route(s, "SS. SDDSSDSDDSSAAAASA .");
         case3(s);
       }, [] { return cs[1] == 3; }},
      {"Level4", [](Script& s) { c[1] = 1; cs[1] = 3; intro_key(s, 4); route(s, "113AAAAAAAA ."); case4(s); },
       [] { return cs[1] == 4 && ac[0] == 0; }},
      {"Level4Achievement", [](Script& s) { c[1] = 1; cs[1] = 3; intro_key(s, 4); route(s, "DDE113AAAAAAAAAA ."); case4(s); },
       [] { return cs[1] == 4 && ac[0] == 1; }},
      {"Level5", [](Script& s) {
         c[1] = 1; cs[1] = 4; intro_key(s, 5);
         route(s, "SSSSSSS WWDDWWDWDDDWWDDD AAASSDSDDWDWDWDDDDSSSSDDDWWWDDDDDSSSDDWWDDWW .");
         case5(s);
       }, [] { return cs[1] == 5; }},
      {"Level6", [](Script& s) { c[1] = 1; cs[1] = 5; intro_key(s, 6); route(s, "SSS D SS D SS DDDDDDDDD S ."); case6(s); },
       [] { return cs[1] == 6; }},
      {"Level7", [](Script& s) {
         c[1] = 2; cs[1] = 6; shop[0] = 1; intro_key(s, 7);
         route(s, "SSS D (DS) DDD (DS) SS . S D . DD (DS) . SS DDDD W DD SS D (AS) SS DDDD SSSSSSS DDD ^W .");
         case7(s);
       }, [] { return cs[1] == 7; }},
      {"Level7WithoutTheGun", [](Script& s) { c[1] = 2; cs[1] = 6; route(s, "."); case7(s); },
       [] { return cs[1] == 6; }},
      {"JetPack", [](Script& s) {
         testing::script_flight(s, testing::plan([](int row) { return row >= 11; }));
         case8(s);
       }, [] { return true; }},
      {"ChapterMenus", [](Script& s) { cs[1] = 3; route(s, "B"); ch_case1(s); route(s, "B"); ch_case2(s); },
       [] { return true; }},
      {"ControlPanel", [](Script& s) { route(s, "D B"); ctrl(s, s); }, [] { return true; }},
      {"Shop", [](Script& s) { coin = 70; route(s, "1 1 2 X"); shop_list(s); },
       [] { return shop[0] == 1 && coin == 10; }},
      {"Achievements", [](Script& s) { ac[1] = 1; route(s, "X"); atimet(s); }, [] { return true; }},
      {"Notices", [](Script& s) {
         // The shipped pages, each language's own where it has them. (A page
         // flows, so a player's own may be taller; the game's own fit.)
         route(s, "D D A X");
         notice(s, std::filesystem::path(__FILE__).parent_path().parent_path().string());
       }, [] { return true; }},
      {"Login", [](Script& s) { s.line("5a000").line("0"); read(s); }, [] { return coin == 50 && cs[1] == 1; }},
  };
  return w;
}

struct Played {
  bool returned, won;
  std::vector<Screen> screens;
};

class EveryLanguage : public InLanguage {
 protected:
  Played play(const Walk& w, Language lang) {
    reset_state();
    s = Script();
    set_language(lang);
    Played p;
    p.returned = run([&] { w.play(s); });
    p.won = w.won();
    p.screens = s.screens();
    return p;
  }
};

TEST_F(EveryLanguage, TheSameKeysWinAndEveryScreenFitsInItsOwnWords) {
  for (const Walk& w : walks()) {
    SCOPED_TRACE(w.name);
    const Played original = play(w, Language::zh_Hans);
    ASSERT_TRUE(original.returned && original.won) << "the walk itself is wrong";
    for (Language lang : {Language::zh_Hant, Language::en}) {
      SCOPED_TRACE(lang == Language::en ? "en" : "zh-Hant");
      const Played p = play(w, lang);
      EXPECT_TRUE(p.returned) << "ended at another key than in 简体\n" << s.utf8();
      EXPECT_TRUE(p.won) << s.utf8();
      ASSERT_EQ(p.screens.size(), original.screens.size()) << s.utf8();
      for (std::size_t i = 0; i < p.screens.size(); ++i) {
        const std::size_t rows = std::max(kRows, original.screens[i].lines().size());
        EXPECT_EQ(fault(p.screens[i], lang, rows), "") << "screen " << i << "\n" << p.screens[i].utf8();
      }
    }
  }
}

TEST_F(EveryLanguage, TheSaveCodeIsTheSameInEveryLanguage) {
  std::vector<std::string> codes;
  for (Language lang : {Language::zh_Hans, Language::zh_Hant, Language::en}) {
    play(walks()[0], lang);  // level 1's first win writes the save
    codes.push_back(saved());
  }
  EXPECT_EQ(codes[0], "1a000");
  EXPECT_EQ(codes[1], codes[0]);
  EXPECT_EQ(codes[2], codes[0]);
}

// --- the notices ------------------------------------------------------------------

TEST_F(InLanguage, ALanguagesOwnNoticeComesFirstTheOriginalsOtherwise) {
  put_file("strings/notice1.nvx", "original 1\n");
  put_file("strings/notice2.nvx", "original 2\n");
  put_file("strings/en/notice1.nvx", "english 1\n");
  const std::string none;  // no installed tree
  struct Case {
    Language lang;
    int page;
    const char* want;
  } cases[] = {
      {Language::zh_Hans, 1, "original 1\n"}, {Language::en, 1, "english 1\n"},
      {Language::en, 2, "original 2\n"},  // none of its own: the original's
      {Language::zh_Hant, 1, "original 1\n"},
  };
  for (const Case& k : cases) {
    set_language(k.lang);
    EXPECT_EQ(notice_in(k.page, none), k.want) << static_cast<int>(k.lang) << " page " << k.page;
  }
}

}  // namespace
}  // namespace qw
