// The save file on every platform (this runs under wine too): what an
// interrupted save of old left behind at its fixed temporary name does not
// stop a save, and a save that fails leaves nothing behind.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_test.h"

namespace qw {
namespace {

using SaveFileTest = testing::GameTest;
namespace fs = std::filesystem;

std::vector<std::string> names() {
  std::vector<std::string> all;
  for (const auto& e : fs::directory_iterator(fs::current_path())) all.push_back(e.path().filename().string());
  std::sort(all.begin(), all.end());
  return all;
}

TEST_F(SaveFileTest, ALeftoverDoesNotBlockTheSaveAndAFailureLeavesNothing) {
  put_file(kSaveFile, "12345");
  const std::string leftover = std::string(kSaveFile) + ".tmp";
  fs::create_directory(leftover);
  EXPECT_TRUE(output(s, "00000"));
  EXPECT_EQ(saved(), "00000");
  EXPECT_EQ(names(), (std::vector<std::string>{kSaveFile, leftover}));

  fs::remove(kSaveFile);
  fs::create_directory(kSaveFile);  // nothing can be put in its place
  EXPECT_FALSE(output(s, "00000"));
  EXPECT_TRUE(fs::is_directory(kSaveFile));
  EXPECT_EQ(names(), (std::vector<std::string>{kSaveFile, leftover}));
}

}  // namespace
}  // namespace qw
