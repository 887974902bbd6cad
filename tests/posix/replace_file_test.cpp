// The save file written as an attacker's leftovers would have it otherwise:
// links and files at the names a save might use, the save file itself a
// link, and replacements that must fail without leaving anything behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "shell/state.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return "<none>";
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void put(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// A working directory of its own, with a directory "elsewhere" beside it for
// the files links lead to.
class ReplaceFileTest : public ::testing::Test {
 protected:
  ReplaceFileTest() {
    old_dir_ = fs::current_path();
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("qiwen-files-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_ / "game");
    fs::create_directories(root_ / "elsewhere");
    fs::current_path(root_ / "game");
  }
  ~ReplaceFileTest() override {
    fs::current_path(old_dir_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // What the game's directory holds besides `except`.
  std::vector<std::string> others(const std::string& except) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_ / "game"))
      if (e.path().filename() != except) names.push_back(e.path().filename().string());
    return names;
  }

  fs::path root_;

 private:
  fs::path old_dir_;
};

TEST_F(ReplaceFileTest, LeftoversAtTheOldTemporaryNameNeitherBlockNorRedirectTheSave) {
  const fs::path victim = root_ / "elsewhere" / "victim";
  const std::string tmp = std::string(kSaveFile) + ".tmp";
  struct Case {
    const char* what;
    void (*make)(const std::string& tmp, const fs::path& victim);
  } cases[] = {
      {"a link to another file", [](const std::string& t, const fs::path& v) { fs::create_symlink(v, t); }},
      {"a link to nowhere", [](const std::string& t, const fs::path& v) { fs::create_symlink(v.string() + "-new", t); }},
      {"a directory", [](const std::string& t, const fs::path&) { fs::create_directory(t); }},
      {"a read-only file", [](const std::string& t, const fs::path&) {
         put(t, "half");
         fs::permissions(t, fs::perms::owner_read);
       }},
  };
  for (const Case& k : cases) {
    put(victim, "precious");
    put(kSaveFile, "12345");
    k.make(tmp, victim);
    EXPECT_TRUE(output("00000")) << k.what;
    EXPECT_EQ(slurp(kSaveFile), "00000") << k.what;
    EXPECT_FALSE(fs::is_symlink(kSaveFile)) << k.what;
    EXPECT_EQ(slurp(victim), "precious") << k.what;
    EXPECT_FALSE(fs::exists(victim.string() + "-new")) << k.what;
    EXPECT_EQ(others(kSaveFile), std::vector<std::string>{tmp}) << k.what << ": only the leftover is left";
    fs::remove_all(tmp);
  }
}

TEST_F(ReplaceFileTest, ASaveFileThatIsALinkHasItsTargetReplaced) {
  struct Case {
    const char* what;
    std::string link;  // what userdata.txt holds
    fs::path target;   // the file it leads to
    bool exists;
  } cases[] = {
      {"absolute", (root_ / "elsewhere" / "a.txt").string(), root_ / "elsewhere" / "a.txt", true},
      {"relative", "../elsewhere/b.txt", root_ / "elsewhere" / "b.txt", true},
      {"through a second link", "hop", root_ / "elsewhere" / "c.txt", true},
      {"to a file not there yet", "../elsewhere/d.txt", root_ / "elsewhere" / "d.txt", false},
  };
  fs::create_symlink(root_ / "elsewhere" / "c.txt", "hop");
  for (const Case& k : cases) {
    if (k.exists) put(k.target, "12345");
    fs::create_symlink(k.link, kSaveFile);
    EXPECT_TRUE(output("00000")) << k.what;
    EXPECT_EQ(slurp(k.target), "00000") << k.what;
    EXPECT_TRUE(fs::is_symlink(kSaveFile)) << k.what << ": the link stays";
    EXPECT_EQ(fs::read_symlink(kSaveFile).string(), k.link) << k.what;
    for (const auto& e : fs::directory_iterator(k.target.parent_path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << k.what << ": " << e.path();
    fs::remove(kSaveFile);
  }
}

TEST_F(ReplaceFileTest, TheTargetKeepsItsPermissions) {
  put(kSaveFile, "12345");
  chmod(kSaveFile, 0640);
  EXPECT_TRUE(replace_file(kSaveFile, "00000"));
  struct stat st {};
  ASSERT_EQ(stat(kSaveFile, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(slurp(kSaveFile), "00000");
}

TEST_F(ReplaceFileTest, AFailedReplacementLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::string path;
    void (*make)();
  } cases[] = {
      // The rename cannot put a file over a directory.
      {"the target is a directory", "userdata.txt", [] { fs::create_directory("userdata.txt"); }},
      {"a loop of links", "loop1", [] {
         fs::create_symlink("loop2", "loop1");
         fs::create_symlink("loop1", "loop2");
       }},
      {"no such directory", "missing/userdata.txt", [] {}},
  };
  for (const Case& k : cases) {
    k.make();
    std::vector<std::string> before = others("");
    std::sort(before.begin(), before.end());
    EXPECT_FALSE(replace_file(k.path, "00000")) << k.what;
    std::vector<std::string> after = others("");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << k.what;
    for (const auto& e : fs::directory_iterator(root_ / "game")) fs::remove_all(e.path());
  }
}

}  // namespace
}  // namespace qw
