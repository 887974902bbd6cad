// The program's entry: reads its arguments, takes over the console and runs
// the game.
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/native.h"
#include "platform/replay/player.h"
#include "platform/replay/recorder.h"
#include "shell/choose_lang.h"
#include "shell/game.h"
#include "shell/lang.h"
#include "shell/usage.h"

namespace {

using qw::print_path;
using qw::print_text;
using qw::tr;

// The files the game reads and writes, and where: "." is the directory the
// game is started in.
void print_files() {
  const std::string installed = qw::installed_data_dir();
  print_text(false,
             tr("文件 (Files):\n"
             "  ./strings/notice1.nvx ./strings/notice2.nvx\n"
             "      公告的两页,只读;工作目录下没有时读\n"
             "      the two notice pages, read only; when the working directory has none, from\n"
             "      "));
  if (installed.empty())
    print_text(false, tr("(没有找到安装的公告 / no installed notices were found)"));
  else
    print_path(false, installed + (installed.find('\\') != std::string::npos ? "\\strings\\" : "/strings/"));
  print_text(false, tr("\n"
                       "  ./strings/zh_Hant/ ./strings/en/\n"
                       "      繁體和英文的公告(文件名相同),有就先读,没有时读上面的\n"
                       "      the 繁體 and English notices (the same names), read first where shipped,\n"
                       "      else the ones above"));
  print_text(false,
             tr("\n"
             "  ./userdata.txt  存档码:按0存档和第一次过关时写入(经由旁边的临时文件),游戏不读它\n"
             "      the save code, written on saving (0) and on a level's first win (through a\n"
             "      temporary file beside it); never read\n"
             "  ./data.txt      版本文件:允许联网时下载(经由旁边的临时文件)并读取\n"
             "      the version file, downloaded (through a temporary file beside it) and read\n"
             "      when the network is allowed\n"
             "  (\".\" 是启动游戏时的工作目录 / \".\" is the directory the game is started in)\n"));
}

// --help and --version end here: a text that did not reach its reader (a
// full disk, a closed pipe) is an error.
int printed() {
  if (qw::printed_all(false)) return 0;
  const int e = errno;
  print_text(true, tr("qiwen: 无法写入标准输出 (cannot write the standard output)"));
  if (e) print_text(true, std::string(": ") + std::strerror(e));
  print_text(true, "\n");
  return qw::kWriteFailedStatus;
}

// The version a replay names: the last word of the version line.
std::string_view version_tag() {
  std::string_view v = qw::kVersionText;
  return v.substr(v.rfind(' ') + 1);
}

// Plays the replay at path; it writes nothing (platform/replay/player.h).
int play(const std::string& path, double speed) {
  qw::replay::Opened o = qw::replay::open(path, version_tag());
  if (!o.reader) {
    print_text(true, tr("无法回放 (cannot replay) "));
    print_path(true, path);
    print_text(true, ": " + o.error.message() + "\n");
    return qw::kUsageStatus;
  }
  // The language it was recorded in, whatever chose another now: the frames
  // are those of its texts. One recorded before there were languages
  // spoke the original's.
  const std::string& lang = o.reader->header().lang;
  const std::optional<qw::Language> recorded = lang.empty() ? qw::Language::zh_Hans : qw::language_named(lang);
  if (!recorded) {
    print_text(true, tr("无法回放 (cannot replay) "));
    print_path(true, path);
    print_text(true, ": a language this game does not have\n");
    return qw::kUsageStatus;
  }
  qw::set_language(*recorded);
  auto console = qw::open_native_console();
  qw::replay::Player player(*console, std::move(*o.reader), speed);
  qw::install(&player);
  qw::main();
}

// Plays as usual, writing the replay into path as the game goes.
int record(const std::string& path) {
  std::FILE* f = qw::create_file(path);
  if (!f) {
    const int e = errno;
    print_text(true, tr("无法写入回放文件 (cannot write the replay) "));
    print_path(true, path);
    if (e) print_text(true, std::string(": ") + std::strerror(e));
    print_text(true, "\n");
    return qw::kUsageStatus;
  }
  auto console = qw::open_native_console();
  qw::replay::Header h;
  h.version = version_tag();
  h.input = console->key_reports();
  h.rows = console->screen_rows();
  h.cols = console->screen_cols();
  if (qw::language() != qw::Language::zh_Hans) h.lang = qw::language_name(qw::language());
  qw::replay::Writer writer(qw::replay::file_sink(f), h);
  qw::replay::Recorder recorder(*console, writer, qw::steady_ms, qw::path_as_gbk(path));
  qw::install(&recorder);
  qw::main();
}

// The language: --lang, QIWEN_LANG, then the locale (shell/choose_lang.h).
void choose_language(const qw::Args& a) {
  const std::string language = qw::environment("LANGUAGE"), lc_all = qw::environment("LC_ALL"),
                    lc_messages = qw::environment("LC_MESSAGES"), lang = qw::environment("LANG");
  qw::set_language(qw::choose_language(a.lang.empty() ? nullptr : a.lang.c_str(), qw::environment("QIWEN_LANG"),
                                       {language, lc_all, lc_messages, lang}));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const qw::Args a = qw::parse_args(args);
  choose_language(a);
  switch (a.action) {
    case qw::Args::help:
      print_text(false, tr(qw::kUsageText));
      print_text(false, tr(qw::kLanguageText));
      print_text(false, tr(qw::kKeysText));
      print_files();
      return printed();
    case qw::Args::version:
      print_text(false, tr(qw::kVersionText));
      print_text(false, "\n");
      return printed();
    case qw::Args::refused:
      if (a.is_unknown) {
        // As given, in the system's own character set; control bytes escaped.
        print_text(true, tr("未知参数: "));
        print_path(true, a.unknown);
        print_text(true, " (unknown argument)\n");
        print_text(true, tr(qw::kUsageText));
      } else {
        print_text(true, tr(a.error));
      }
      return qw::kUsageStatus;
    case qw::Args::replay:
      return play(a.file, a.speed);
    case qw::Args::record:
      return record(a.file);
    case qw::Args::play:
      break;
  }
  auto console = qw::open_native_console();
  qw::install(console.get());
  qw::main();
}
