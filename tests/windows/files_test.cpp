// replace_file() on Windows: leftovers at the names a save might use do not
// block it, and a failed replacement leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return "<none>";
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class FilesTest : public ::testing::Test {
 protected:
  FilesTest() {
    old_dir_ = fs::current_path();
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("qiwen-files-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  ~FilesTest() override {
    fs::current_path(old_dir_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& e : fs::directory_iterator(dir_)) all.push_back(e.path().filename().string());
    std::sort(all.begin(), all.end());
    return all;
  }

  fs::path dir_;

 private:
  fs::path old_dir_;
};

TEST_F(FilesTest, ReplacesPastLeftoversAndFailsCleanly) {
  {
    std::ofstream f("userdata.txt", std::ios::binary);
    f << "12345";
  }
  // What an interrupted save of old left behind, at the name it used.
  fs::create_directory("userdata.txt.tmp");
  EXPECT_TRUE(replace_file("userdata.txt", "00000"));
  EXPECT_EQ(slurp("userdata.txt"), "00000");
  EXPECT_EQ(names(), (std::vector<std::string>{"userdata.txt", "userdata.txt.tmp"}));

  // A directory in the target's place: nothing can replace it.
  fs::create_directory("save");
  EXPECT_FALSE(replace_file("save", "00000"));
  EXPECT_TRUE(fs::is_directory("save"));
  EXPECT_EQ(names(), (std::vector<std::string>{"save", "userdata.txt", "userdata.txt.tmp"}));
}

}  // namespace
}  // namespace qw
