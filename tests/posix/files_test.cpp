// Reading the game's data files on POSIX systems: only regular files, and
// never a wait on a FIFO or a device. A FIFO without a writer would block a
// plain open for ever; the alarm turns such a fault into a failed test
// instead of a hung one (it never fires when the code is right).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/files.h"
#include "shell/game.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("qiwen-files-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_ / "strings");
    old_ = fs::current_path();
    fs::current_path(dir_);
    alarm(60);
  }
  ~FilesTest() override {
    alarm(0);
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static void put(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  fs::path dir_, old_;
};

TEST_F(FilesTest, OnlyRegularFilesAreRead) {
  put("regular", "abc");
  fs::create_symlink("regular", "link");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  fs::create_directory("dir");
  fs::create_symlink("/dev/null", "device");
  fs::create_symlink("fifo", "link-to-fifo");
  struct Case {
    const char* path;
    std::optional<std::string> read;
  } cases[] = {
      {"regular", "abc"},   {"link", "abc"},          {"missing", std::nullopt}, {"fifo", std::nullopt},
      {"dir", std::nullopt}, {"device", std::nullopt}, {"link-to-fifo", std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(read_regular_file(k.path, 100), k.read) << k.path;
}

TEST_F(FilesTest, ReadsAtMostTheBound) {
  put("big", std::string(100000, 'x') + "tail");
  struct Case {
    std::size_t max, size;
  } cases[] = {{0, 0}, {1, 1}, {65536, 65536}, {100004, 100004}, {1 << 20, 100004}};
  for (const Case& k : cases) {
    std::optional<std::string> got = read_regular_file("big", k.max);
    ASSERT_TRUE(got) << k.max;
    EXPECT_EQ(got->size(), k.size) << k.max;
  }
}

TEST_F(FilesTest, AFifoOnTheNoticeBoardCountsAsMissing) {
  // The player's own notice is a FIFO: the board shows the installed page.
  ASSERT_EQ(mkfifo("strings/notice1.nvx", 0600), 0);
  put("inst/strings/notice1.nvx", "installed");
  EXPECT_EQ(notice_in(1, "inst"), "installed\n");
  EXPECT_EQ(notice_in(1, ""), "");
  // An installed one that is a FIFO too: an empty page.
  fs::remove("inst/strings/notice1.nvx");
  ASSERT_EQ(mkfifo("inst/strings/notice1.nvx", 0600), 0);
  EXPECT_EQ(notice_in(1, "inst"), "");
}

TEST(ExecutablePath, NamesThisTestProgram) {
  // Each system's own lookup (/proc/self/exe, sysctl, _NSGetExecutablePath):
  // an absolute path, links resolved, of this very program.
  const std::string exe = executable_path();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe[0], '/');
  EXPECT_EQ(fs::path(exe).filename(), "native_tests");
  EXPECT_EQ(fs::canonical(exe), fs::path(exe)) << "links resolved";
  struct stat by_path {};
  ASSERT_EQ(stat(exe.c_str(), &by_path), 0);
  EXPECT_TRUE(S_ISREG(by_path.st_mode));
}

TEST(InstalledDataDir, TheBuildDirectorysCopyOfTheNotices) {
  // The test program lies in the build directory, which has no share/qiwen
  // above it but a copy of strings/ beside the game; an installed tree's
  // lookup is ChooseDataDir's.
  const std::string exe = executable_path();
  ASSERT_FALSE(exe.empty());
  const std::string build = fs::path(exe).parent_path().string();
  ASSERT_TRUE(holds_notices(build)) << "the build copies strings/ into " << build;
  EXPECT_EQ(installed_data_dir(), build);
}

TEST_F(FilesTest, HoldsNoticesOnlyWithARegularNoticeFile) {
  fs::create_directories("holds/none/strings");
  fs::create_directories("holds/dir/strings/notice1.nvx");
  fs::create_directories("holds/fifo/strings");
  ASSERT_EQ(mkfifo("holds/fifo/strings/notice2.nvx", 0600), 0);
  put("holds/two/strings/notice2.nvx", "second page only");
  EXPECT_FALSE(holds_notices("holds/none"));
  EXPECT_FALSE(holds_notices("holds/dir"));
  EXPECT_FALSE(holds_notices("holds/fifo"));
  EXPECT_FALSE(holds_notices("holds/missing"));
  EXPECT_TRUE(holds_notices("holds/two"));
}

}  // namespace
}  // namespace qw
