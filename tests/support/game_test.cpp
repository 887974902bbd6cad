#include "support/game_test.h"

#include <fstream>
#include <random>

namespace qw::testing {

GameTest::GameTest() {
  reset_state();
  old_dir_ = std::filesystem::current_path();
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() / ("qiwen-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  std::filesystem::current_path(dir_);
}

GameTest::~GameTest() {
  std::filesystem::current_path(old_dir_);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string GameTest::saved() const {
  std::ifstream f(kSaveFile, std::ios::binary);
  if (!f) return "<none>";
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void GameTest::put_file(const std::string& path, const std::string& bytes) const {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

}  // namespace qw::testing
