// The program's entry: reads its arguments, takes over the console and runs
// the game.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/native.h"
#include "platform/replay.h"
#include "platform/text.h"
#include "shell/choose_lang.h"
#include "shell/game.h"
#include "shell/lang.h"
#include "shell/usage.h"
#ifndef _WIN32
#include "platform/posix/charset.h"
#endif

namespace {

// GBK text as the shell's screen shows it.
void say(std::FILE* f, std::string_view gbk) {
#ifdef _WIN32
  std::string text(gbk);
#else
  std::string text = qw::term::for_terminal(gbk);
#endif
  std::fputs(text.c_str(), f);
}

// A path as the file system holds it, its control bytes escaped: bytes on
// POSIX systems (shown as they are), UTF-8 on Windows (shown in GBK like
// every other text there).
void say_path(std::FILE* f, const std::string& path) {
#ifdef _WIN32
  std::fputs(qw::shown_path(qw::utf8_to_gbk(path), false).c_str(), f);
#else
  std::fputs(qw::shown_path(path, !qw::term::locale_is_gbk()).c_str(), f);
#endif
}

// The files the game reads and writes, and where: "." is the directory the
// game is started in.
void say_files(std::FILE* f) {
  std::string installed = qw::installed_data_dir();
  say(f,
      qw::tr("文件 (Files):\n"
      "  ./strings/notice1.nvx ./strings/notice2.nvx\n"
      "      公告的两页,只读;工作目录下没有时读\n"
      "      the two notice pages, read only; when the working directory has none, from\n"
      "      "));
  if (installed.empty())
    say(f, qw::tr("(没有找到安装的公告 / no installed notices were found)"));
  else
#ifdef _WIN32
    say_path(f, installed + "\\strings\\");
#else
    say_path(f, installed + "/strings/");
#endif
  say(f, qw::tr("\n"
                "  ./strings/zh_Hant/ ./strings/en/\n"
                "      繁體和英文的公告(文件名相同),有就先读,没有时读上面的\n"
                "      the 繁體 and English notices (the same names), read first where shipped,\n"
                "      else the ones above"));
  say(f,
      qw::tr("\n"
      "  ./userdata.txt  存档码:按0存档和第一次过关时写入(经由旁边的临时文件),游戏不读它\n"
      "      the save code, written on saving (0) and on a level's first win (through a\n"
      "      temporary file beside it); never read\n"
      "  ./data.txt      版本文件:允许联网时下载(经由旁边的临时文件)并读取\n"
      "      the version file, downloaded (through a temporary file beside it) and read\n"
      "      when the network is allowed\n"
      "  (\".\" 是启动游戏时的工作目录 / \".\" is the directory the game is started in)\n"));
}

}  // namespace

// --record and --replay (docs/replays.md).
namespace qiwen_entry {

// The version a replay names: the last word of the version line.
std::string_view version_tag() {
  std::string_view v = qw::kVersionText;
  return v.substr(v.rfind(' ') + 1);
}

bool speed_of(const char* text, double& speed) {
  char* end = nullptr;
  double n = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(n >= 0.1 && n <= 100)) return false;
  speed = n;
  return true;
}

// Plays the replay at path; the game saves nothing meanwhile.
int play(const char* path, double speed) {
  qw::replay::Parsed p = qw::replay::load(path, version_tag());
  if (!p.replay) {
    say(stderr, qw::tr("无法回放 (cannot replay) "));
    say_path(stderr, path);
    std::fprintf(stderr, ": %s\n", p.error.message().c_str());
    return 2;
  }
  // The language it was recorded in, whatever chose another now: the frames
  // are those of its texts. One recorded before there were languages
  // spoke the original's.
  const std::string& lang = p.replay->header.lang;
  std::optional<qw::Language> recorded = lang.empty() ? qw::Language::zh_Hans : qw::language_named(lang);
  if (!recorded) {
    say(stderr, qw::tr("无法回放 (cannot replay) "));
    say_path(stderr, path);
    std::fprintf(stderr, ": a language this game does not have: %s\n", qw::shown_path(lang, true).c_str());
    return 2;
  }
  qw::set_language(*recorded);
  qw::set_saving(false);
  auto console = qw::open_native_console();
  qw::replay::Player player(*console, std::move(*p.replay), speed);
  qw::install(&player);
  qw::main();
}

// Plays as usual, writing the replay into path as the game goes.
int record(const char* path) {
  std::FILE* f = qw::create_file(path);
  if (!f) {
    say(stderr, qw::tr("无法写入回放文件 (cannot write the replay) "));
    say_path(stderr, path);
    std::fputs("\n", stderr);
    return 2;
  }
  auto console = qw::open_native_console();
  qw::replay::Header h;
  h.version = version_tag();
  h.input = console->key_reports();
  h.rows = console->screen_rows();
  h.cols = console->screen_cols();
  if (qw::language() != qw::Language::zh_Hans) h.lang = qw::language_name(qw::language());
  qw::replay::Writer writer(qw::replay::file_sink(f), h);
  qw::replay::Recorder recorder(*console, writer, qw::steady_ms);
  qw::install(&recorder);
  qw::main();
}

// The language from --lang (the last one given), QIWEN_LANG and the locale;
// false after saying so when --lang names none the game speaks.
bool choose_language(int argc, char** argv) {
  const char* option = nullptr;
  for (int i = 1; i + 1 < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--record" || arg == "--replay" || arg == "--speed") {
      ++i;
    } else if (arg == "--lang") {
      option = argv[++i];
      if (!qw::language_named(option)) {
        say(stderr, qw::tr("--lang 只接受 zh-Hans、zh-Hant 或 en (--lang takes zh-Hans, zh-Hant or en)\n"));
        return false;
      }
    }
  }
  const std::string language = qw::environment("LANGUAGE"), lc_all = qw::environment("LC_ALL"),
                    lc_messages = qw::environment("LC_MESSAGES"), lang = qw::environment("LANG");
  qw::set_language(qw::choose_language(option, qw::environment("QIWEN_LANG"),
                                       {language, lc_all, lc_messages, lang}));
  return true;
}

}  // namespace qiwen_entry

int main(int argc, char** argv) {
  if (!qiwen_entry::choose_language(argc, argv)) return 2;
  const char* record = nullptr;  // --record FILE
  const char* replay = nullptr;  // --replay FILE
  double speed = 1;              // --speed N
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if ((arg == "--record" || arg == "--replay" || arg == "--speed" || arg == "--lang") && i + 1 < argc) {
      if (arg == "--speed" && !qiwen_entry::speed_of(argv[i + 1], speed)) {
        say(stderr, qw::tr("回放速度应在0.1到100之间 (--speed takes a number from 0.1 to 100)\n"));
        return 2;
      }
      if (arg == "--record") record = argv[i + 1];
      if (arg == "--replay") replay = argv[i + 1];
      ++i;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      say(stdout, qw::tr(qw::kUsageText));
      say(stdout, qw::tr(qw::kLanguageText));
      say(stdout, qw::tr(qw::kKeysText));
      say_files(stdout);
      return 0;
    }
    if (arg == "--version") {
      say(stdout, qw::tr(qw::kVersionText));
      say(stdout, "\n");
      return 0;
    }
    say(stderr, qw::tr("未知参数: "));
    // As given, in the system's own character set; control bytes escaped.
#ifdef _WIN32
    std::fputs(qw::shown_path(argv[i], false).c_str(), stderr);
#else
    std::fputs(qw::shown_path(argv[i], !qw::term::locale_is_gbk()).c_str(), stderr);
#endif
    std::fputs(" (unknown argument)\n", stderr);
    say(stderr, qw::tr(qw::kUsageText));
    return 2;
  }
  if (record && replay) {
    say(stderr, qw::tr("--record 与 --replay 不能同时使用 (--record and --replay exclude each other)\n"));
    return 2;
  }
  if (replay) return qiwen_entry::play(replay, speed);
  if (record) return qiwen_entry::record(record);
  auto console = qw::open_native_console();
  qw::install(console.get());
  qw::main();
}
