// The save file written as an attacker's leftovers would have it otherwise:
// links and files at the names a save might use, the save file itself a
// link, and replacements that must fail without leaving anything behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/scripted/scripted.h"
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
  Script con_;  // what the save writes through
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
    EXPECT_TRUE(output(con_, "00000")) << k.what;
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
    EXPECT_TRUE(output(con_, "00000")) << k.what;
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

// Pids 100 and 200 are gone in LeftoverRule's world, 300 runs.
bool fake_gone(long pid) { return pid == 100 || pid == 200; }

TEST(LeftoverRule, OnlyWhatNoRunningGameWrites) {
  const double now = 1, settled = kLeftoverGraceSeconds + 1, old = kLeftoverSeconds + 1;
  struct Case {
    const char* name;
    double age;
    bool leftover;
  } cases[] = {
      {"userdata.txt.tmp-here-100-3-1f2e", settled, true},   // this machine, a killed game
      {"userdata.txt.tmp-here-100-3-1f2e", now, false},      // ... a moment ago: perhaps a namesake's
      {"userdata.txt.tmp-here-42-9-abc", settled, true},     // this game's own earlier attempt
      {"userdata.txt.tmp-here-300-1-abc", settled, false},   // a game running now (or a reused pid)
      {"userdata.txt.tmp-here-300-1-abc", old, true},        // ... but nobody writes for an hour
      {"userdata.txt.tmp-there-100-3-1f2e", settled, false}, // another machine sharing the folder
      {"userdata.txt.tmp-there-100-3-1f2e", old, true},
      {"userdata.txt.tmp-100-3-1f2e", settled, false},       // an older version's name: no machine
      {"userdata.txt.tmp-100-3-1f2e", old, true},
      {"userdata.txt.tmp-here.lan-200-3-1f2e", settled, false},  // a longer host is another one
      {"userdata.txt", old, false},
      {"userdata.txt.tmp", old, false},
      {"userdata.txt.tmp-", old, false},
      {"userdata.txt.tmp-here-100-3-xyz", old, false},       // not a clock
      {"userdata.txt.tmp-here-1x0-3-1f", old, false},        // not a pid
      {"userdata.txt.tmp-here-100-3-1f-", old, false},
      {"userdata.txt.tmp-notes.txt", old, false},            // anyone's own file
      {"data.txt.tmp-here-100-3-1f2e", settled, false},      // another target's
      {"xuserdata.txt.tmp-here-100-3-1f2e", settled, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(is_leftover_temporary(k.name, "userdata.txt", "here", 42, fake_gone, k.age), k.leftover)
        << k.name << " aged " << k.age;
}

TEST(LeftoverRule, TheHostIsTamed) {
  const std::string host = temporary_host();
  ASSERT_FALSE(host.empty());
  EXPECT_LE(host.size(), 32u);
  EXPECT_EQ(host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._"),
            std::string::npos)
      << host;
}

// A process that has ended: its pid is free (and, in the moment the test
// needs, not yet reused).
long dead_pid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<long>(child);
}

void age(const std::string& path, time_t seconds) {
  timespec times[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST_F(ReplaceFileTest, ASaveSweepsAwayWhatKilledGamesLeft) {
  const std::string host = temporary_host();
  const std::string mine = std::string(kSaveFile) + ".tmp-";
  const std::string killed = mine + host + "-" + std::to_string(dead_pid()) + "-1-a1";
  const std::string running = mine + host + "-" + std::to_string(getppid()) + "-1-a2";
  const std::string remote = mine + "elsewhere-7-1-a3";
  const std::string remote_old = mine + "elsewhere-8-1-a4";
  const std::string older_version_old = mine + "9-1-a5";
  const std::string link_old = mine + host + "-" + std::to_string(dead_pid()) + "-1-a6";
  const std::string other_target = std::string("data.txt.tmp-") + host + "-" + std::to_string(dead_pid()) + "-1-a7";
  const std::string killed_just_now = mine + host + "-" + std::to_string(dead_pid()) + "-1-a8";
  for (const std::string& f :
       {killed, running, remote, remote_old, older_version_old, other_target, killed_just_now})
    put(f, "half");
  fs::create_symlink(root_ / "elsewhere" / "victim", link_old);
  put(root_ / "elsewhere" / "victim", "precious");
  age(killed, 60);
  age(running, 60);
  age(remote, 60);
  age(other_target, 60);
  age(remote_old, 2 * 3600);
  age(older_version_old, 2 * 3600);
  age(link_old, 2 * 3600);
  put(kSaveFile, "12345");

  EXPECT_TRUE(output(con_, "00000"));
  EXPECT_EQ(slurp(kSaveFile), "00000");
  std::vector<std::string> left = others(kSaveFile);
  std::sort(left.begin(), left.end());
  std::vector<std::string> kept = {running, remote, link_old, other_target, killed_just_now};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(left, kept) << "gone: the killed game's, the old ones; kept: a running game's, another "
                           "machine's fresh one, a link, another file's, one of a moment ago";
  EXPECT_EQ(slurp(root_ / "elsewhere" / "victim"), "precious");
}

TEST_F(ReplaceFileTest, ASaveThatCannotBeWrittenLeavesTheOldOne) {
  // The disk full, as RLIMIT_FSIZE makes it for one process: a write past
  // the limit fails with EFBIG (SIGXFSZ ignored).
  const std::string old_code = "12345";
  put(kSaveFile, old_code);
  struct Case {
    const char* what;
    rlim_t limit;
  } cases[] = {{"nothing can be written", 0}, {"only part of the code", 2}};
  for (const Case& k : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit lim{k.limit, k.limit};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(3);
      _exit(replace_file(kSaveFile, "00000") ? 1 : 0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << k.what;
    EXPECT_EQ(WEXITSTATUS(status), 0) << k.what << ": the replacement must fail";
    EXPECT_EQ(slurp(kSaveFile), old_code) << k.what;
    EXPECT_EQ(others(kSaveFile), std::vector<std::string>{}) << k.what << ": no temporary left";
  }
}

}  // namespace
}  // namespace qw
