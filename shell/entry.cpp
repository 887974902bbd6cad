// The program's entry: reads its arguments, takes over the console and runs
// the game.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/native.h"
#include "platform/text.h"
#include "shell/game.h"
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
      "文件 (Files):\n"
      "  ./strings/notice1.nvx ./strings/notice2.nvx\n"
      "      公告的两页,只读;工作目录下没有时读\n"
      "      the two notice pages, read only; when the working directory has none, from\n"
      "      ");
  if (installed.empty())
    say(f, "(没有找到安装的公告 / no installed notices were found)");
  else
#ifdef _WIN32
    say_path(f, installed + "\\strings\\");
#else
    say_path(f, installed + "/strings/");
#endif
  say(f,
      "\n"
      "  ./userdata.txt  存档码:按0存档和第一次过关时写入(经由旁边的临时文件),游戏不读它\n"
      "      the save code, written on saving (0) and on a level's first win (through a\n"
      "      temporary file beside it); never read\n"
      "  ./data.txt      版本文件:允许联网时下载(经由旁边的临时文件)并读取\n"
      "      the version file, downloaded (through a temporary file beside it) and read\n"
      "      when the network is allowed\n"
      "  (\".\" 是启动游戏时的工作目录 / \".\" is the directory the game is started in)\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      say(stdout, qw::kUsageText);
      say(stdout, qw::kKeysText);
      say_files(stdout);
      return 0;
    }
    if (arg == "--version") {
      say(stdout, qw::kVersionText);
      say(stdout, "\n");
      return 0;
    }
    say(stderr, "未知参数: ");
    // As given, in the system's own character set; control bytes escaped.
#ifdef _WIN32
    std::fputs(qw::shown_path(argv[i], false).c_str(), stderr);
#else
    std::fputs(qw::shown_path(argv[i], !qw::term::locale_is_gbk()).c_str(), stderr);
#endif
    std::fputs(" (unknown argument)\n", stderr);
    say(stderr, qw::kUsageText);
    return 2;
  }
  auto console = qw::open_native_console();
  qw::install(console.get());
  qw::main();
}
