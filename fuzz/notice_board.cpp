// The notice board on any two notice files.
//
// Input: one byte that splits the rest into the two pages' files. The board
// is shown as a player leafs through it (on, back, back, away). Properties:
//  - the board shows four pages and returns to the menu;
//  - a page is the title in its colour, the body, and the footer, and the
//    shown text is whole characters: no GBK lead byte stands without its
//    trail byte, to swallow the byte after it on the screen.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/scripted/scripted.h"
#include "shell/game.h"

namespace {

void put(const char* path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  QW_FUZZ_CHECK(static_cast<bool>(f));
}

constexpr std::string_view kFooter = "<- A 上一页 | 下一页 D ->\n按任意键返回首页\n";

}  // namespace

// The board reads strings/ of the working directory: each input runs in a
// directory of its own, and the fuzzer's own files (corpus, crashes) stay
// where it was started: crashes go there even when one happens inside the
// board (an -artifact_prefix of that directory, unless one is given).
int g_home = -1;
char g_board[] = "/tmp/qiwen-fuzz-notice-XXXXXX";

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  g_home = open(".", O_RDONLY | O_DIRECTORY);
  if (g_home < 0 || !mkdtemp(g_board) || chdir(g_board) != 0 || mkdir("strings", 0700) != 0 ||
      fchdir(g_home) != 0) {
    std::perror("notice_board: a working directory");
    std::exit(1);
  }
  for (int i = 1; i < *argc; ++i)
    if (std::string_view((*argv)[i]).rfind("-artifact_prefix=", 0) == 0) return 0;
  static std::string prefix = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
  static std::vector<char*> args((*argv), (*argv) + *argc);
  args.insert(args.begin() + 1, prefix.data());
  args.push_back(nullptr);
  *argc += 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::fuzz::Bytes in(data, size);
  const std::size_t first = in.byte() * 4;
  QW_FUZZ_CHECK(chdir(g_board) == 0);
  put("strings/notice1.nvx", in.take(first));
  put("strings/notice2.nvx", in.rest());

  qw::Script s;
  s.keys("DAAX");
  qw::ScriptRun run(s);
  bool ended = false;
  try {
    qw::notice(s);
  } catch (const qw::ScriptEnd&) {
    ended = true;
  }
  QW_FUZZ_CHECK(fchdir(g_home) == 0);
  QW_FUZZ_CHECK(!ended);  // the board waited for more keys than were pressed
  QW_FUZZ_CHECK(s.presses_left() == 0);
  int pages = 0;
  for (const qw::Screen& screen : s.screens()) {
    const std::string text = screen.text();
    if (text.empty()) continue;
    ++pages;
    QW_FUZZ_CHECK(text.size() >= kFooter.size() && text.compare(text.size() - kFooter.size(), kFooter.size(), kFooter) == 0);
    QW_FUZZ_CHECK(!screen.pieces.empty() && screen.pieces[0].attr == 9);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!qw::gbk::is_lead(static_cast<unsigned char>(text[i]))) continue;
      QW_FUZZ_CHECK(qw::fuzz::gbk_pair(text, i));
      ++i;
    }
  }
  QW_FUZZ_CHECK(pages == 4);
  return 0;
}
