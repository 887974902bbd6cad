// What the shell and hub screen tests share: the site setting for one test,
// and screens written out as coloured runs for comparing every colour.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/scripted.h"
#include "platform/text.h"
#include "shell/prims.h"

namespace qw::testing {

// Sets QIWEN_SITE for one test and puts the old value back afterwards.

class SiteEnv {
 public:
  // nullopt: not set at all, so the build's default applies.
  explicit SiteEnv(std::optional<std::string> value) {
    if (const char* old = std::getenv("QIWEN_SITE")) old_ = old;
    set(value);
  }
  ~SiteEnv() { set(old_); }
  SiteEnv(const SiteEnv&) = delete;
  SiteEnv& operator=(const SiteEnv&) = delete;

 private:
  static void set(const std::optional<std::string>& v) {
#ifdef _WIN32
    _putenv_s("QIWEN_SITE", v ? v->c_str() : "");
#else
    if (v)
      setenv("QIWEN_SITE", v->c_str(), 1);
    else
      unsetenv("QIWEN_SITE");
#endif
  }
  std::optional<std::string> old_;
};

// Runs as readable text, one "[attr]text" per run, for equality checks that
// print well when they fail (defined once, in support/maze_test.cpp).
std::string show(const std::vector<Piece>& pieces);
std::string show(const Screen& screen);

// The banner's pieces, as logo() writes them.
inline std::vector<Piece> banner() {
  Script t;
  logo(t);
  return t.screen().pieces;
}

// Pieces of a screen: the banner, then these.
inline std::vector<Piece> with_banner(std::vector<Piece> rest) {
  std::vector<Piece> all = banner();
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

// Index of the first screen at or after `from` that shows `needle`; -1 when none.
inline int screen_with(const Script& s, std::string_view needle, int from = 0) {
  for (int i = from; i < static_cast<int>(s.screens().size()); ++i)
    if (s.screens()[i].has(needle)) return i;
  return -1;
}

}  // namespace qw::testing
