// The program's entry: reads its arguments, takes over the console and runs
// the game.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/native.h"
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

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      say(stdout, kUsage);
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
