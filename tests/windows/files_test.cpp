// Reading the game's data files on Windows: only disk files, never a device
// or a directory; the path is UTF-8 and the data directory is where the
// executable lies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/files.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

TEST(WindowsFilesTest, OnlyDiskFilesAreRead) {
  std::random_device rd;
  const fs::path dir = fs::temp_directory_path() / ("qiwen-files-" + std::to_string(rd()));
  // A name beyond the code page: the path must reach CreateFileW as UTF-8.
  const fs::path named = dir / fs::path(u8"公告-😀.nvx");
  fs::create_directories(dir / "sub");
  std::ofstream(named, std::ios::binary) << "abc";
  const std::string d = reinterpret_cast<const char*>(dir.u8string().c_str());
  struct Case {
    std::string path;
    std::optional<std::string> read;
  } cases[] = {
      {reinterpret_cast<const char*>(named.u8string().c_str()), "abc"},
      {d + "/sub", std::nullopt},
      {d + "/missing", std::nullopt},
      {"NUL", std::nullopt},  // the null device opens, but is no disk file
  };
  for (const Case& k : cases) EXPECT_EQ(read_regular_file(k.path, 100), k.read) << k.path;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(WindowsFilesTest, TheDataDirectoryIsTheExecutables) {
  const std::string dir = installed_data_dir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::exists(fs::path(std::u8string(dir.begin(), dir.end())) / "native_tests.exe")) << dir;
}

}  // namespace
}  // namespace qw
