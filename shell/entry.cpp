// The program's entry: reads its arguments, takes over the console and runs
// the game.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/native.h"
#include "platform/text.h"
#include "shell/game.h"
#ifndef _WIN32
#include "platform/posix/charset.h"
#endif

namespace {

constexpr const char* kVersion = "新·奇纹迷阵录 v1.1-pre1";

constexpr const char* kUsage =
    "用法: qiwen [--help | --version]\n"
    "  --help     显示本说明并退出\n"
    "  --version  显示版本并退出\n"
    "在终端里运行,不带参数即开始游戏;按Ctrl+C结束游戏。\n"
    "Usage: qiwen [--help | --version]. Without arguments the game starts in\n"
    "this terminal; Ctrl+C ends it.\n";

// GBK text as the shell's screen shows it.
void say(std::FILE* f, std::string_view gbk) {
#ifdef _WIN32
  std::string text(gbk);
#else
  std::string text = qw::term::for_terminal(gbk);
#endif
  std::fputs(text.c_str(), f);
}

// A path as the file system holds it: bytes on POSIX systems (shown as they
// are), UTF-8 on Windows (shown in GBK like every other text there).
void say_path(std::FILE* f, const std::string& path) {
#ifdef _WIN32
  std::fputs(qw::utf8_to_gbk(path).c_str(), f);
#else
  std::fputs(path.c_str(), f);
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
    say(f, "(安装目录不明 / the installed data directory is unknown)");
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
      say(stdout, kUsage);
      say_files(stdout);
      return 0;
    }
    if (arg == "--version") {
      say(stdout, kVersion);
      say(stdout, "\n");
      return 0;
    }
    say(stderr, "未知参数: ");
    std::fprintf(stderr, "%s (unknown argument)\n", argv[i]);
    say(stderr, kUsage);
    return 2;
  }
  auto console = qw::open_native_console();
  qw::install(console.get());
  qw::main();
}
