// Where an installed game's data directory lies, worked out from the
// executable's path.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qw
