// A fixture for game tests: fresh globals, a scripted console installed as
// con(), and a working directory of its own for files the game writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/scripted/scripted.h"
#include "platform/text.h"
#include "shell/state.h"

namespace qw::testing {

class GameTest : public ::testing::Test {
 protected:
  GameTest();
  ~GameTest() override;

  // Runs game code until it returns or the script runs out; true when it
  // returned by itself.
  template <typename F>
  bool run(F&& f) {
    try {
      f();
      return true;
    } catch (const ScriptEnd&) {
      return false;
    }
  }

  // The save file's content, or "<none>" when there is none.
  std::string saved() const;
  // Writes a file in the test's working directory.
  void put_file(const std::string& path, const std::string& bytes) const;

  Script s;

 private:
  ScriptRun installed_{s};
  std::filesystem::path old_dir_, dir_;
};

// Readable GBK for failure messages.
inline std::string u8(const std::string& gbk) { return gbk_to_utf8(gbk); }

}  // namespace qw::testing
