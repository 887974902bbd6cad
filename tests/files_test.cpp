// Where an installed game's data directory lies, worked out from the
// executable's path.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/files.h"

namespace qw {
namespace {

TEST(DataDirOf, FromTheExecutablesDirectory) {
  struct Case {
    const char* exe;
    const char* from_bin;
    const char* dir;
  } cases[] = {
      {"/usr/bin/qiwen", "../share/qiwen", "/usr/share/qiwen"},
      {"/home/p/games/bin/qiwen", "../share/qiwen", "/home/p/games/share/qiwen"},
      {"/usr/games/qiwen", "../share/games/qiwen", "/usr/share/games/qiwen"},
      {"/opt/q/bin/qiwen", "./../share//qiwen/", "/opt/q/share/qiwen"},
      {"/a/b/bin/qiwen", "../../data", "/a/data"},
      {"/bin/qiwen", "../share/qiwen", "/share/qiwen"},
      {"/qiwen", "../../share/qiwen", "/share/qiwen"},  // nothing above the root
      {"/usr/bin/qiwen", "", "/usr/bin"},
      {"C:\\Games\\qiwen\\qiwen.exe", "", "C:\\Games\\qiwen"},
      {"C:\\Games\\bin\\qiwen.exe", "..\\data", "C:\\Games\\data"},
      {"qiwen", "../share/qiwen", ""},  // no directory at all
  };
  for (const Case& k : cases) EXPECT_EQ(data_dir_of(k.exe, k.from_bin), k.dir) << k.exe << " + " << k.from_bin;
}

// The directories that hold notices in ChooseDataDir's cases.
std::set<std::string> with_notices;
bool fake_holds_notices(const std::string& dir) { return with_notices.count(dir) > 0; }

TEST(ChooseDataDir, InstalledTreeThenTheExecutablesOwnDirectory) {
  struct Case {
    const char* name;
    std::set<std::string> holding;
    const char* exe;
    const char* dir;
  } cases[] = {
      {"installed", {"/usr/share/qiwen"}, "/usr/games/qiwen", "/usr/share/qiwen"},
      {"installed wins over a copy beside", {"/usr/share/qiwen", "/usr/games"}, "/usr/games/qiwen",
       "/usr/share/qiwen"},
      {"a build directory", {"/src/build"}, "/src/build/qiwen", "/src/build"},
      {"nowhere", {}, "/src/build/qiwen", ""},
      {"the unknown executable", {"/usr/share/qiwen"}, "", ""},
      {"a name without a directory", {"/usr/share/qiwen"}, "qiwen", ""},
  };
  for (const Case& k : cases) {
    with_notices = k.holding;
    EXPECT_EQ(choose_data_dir(k.exe, "../share/qiwen", fake_holds_notices), k.dir) << k.name;
  }
  with_notices = {"C:\\Games\\qiwen"};
  EXPECT_EQ(choose_data_dir("C:\\Games\\qiwen\\qiwen.exe", "", fake_holds_notices), "C:\\Games\\qiwen")
      << "flat: the data beside the executable";
}

}  // namespace
}  // namespace qw
