// A replay's file sink on a disk that fills: the writer learns the system's
// reason at the first failed write and writes nothing more; what reached
// the file is whole lines and, at most, the start of one.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "platform/files.h"
#include "platform/replay/format.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

// Writes line events into `path` until the writer stops; its failure. (The
// lines are 12 and 13 bytes long: 1 KiB ends in the middle of one.)
std::string fill(const std::string& path) {
  replay::Header h;
  h.version = "v9";
  replay::Writer w(replay::file_sink(create_file(path)), h);
  for (long long t = 0; t < 1000 && w.add({t, replay::Kind::line, 0, 0, "000000"}); ++t) {
  }
  EXPECT_FALSE(w.add({0, replay::Kind::wait, 0, 0, ""})) << "nothing after a failure";
  return w.failure();
}

TEST(ReplayFileSink, AFullDiskGivesItsReason) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(fill("/dev/full"), std::strerror(ENOSPC));
}

// RLIMIT_FSIZE of 1 KiB, in a child of its own; SIGXFSZ ignored as the game
// ignores it: the write past the limit fails with EFBIG.
TEST(ReplayFileSink, AFileSizeLimitGivesItsReasonAndKeepsTheStart) {
  std::random_device rd;
  const fs::path path = fs::temp_directory_path() / ("qiwen-sink-" + std::to_string(rd()) + ".qwr");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{1024, 1024};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
    _exit(fill(path.string()) == std::strerror(EFBIG) ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure is EFBIG";
  std::optional<std::string> text = read_regular_file(path.string(), 4096);
  fs::remove(path);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->size(), 1024u);
  replay::Parsed p = replay::parse(*text);
  ASSERT_TRUE(p.replay) << p.error.message();
  EXPECT_GT(p.replay->events.size(), 30u);
  EXPECT_EQ(p.replay->cut, static_cast<int>(p.replay->events.size()) + 3) << "the line cut by the limit";
}

}  // namespace
}  // namespace qw
