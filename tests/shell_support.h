// What the shell and hub screen tests share: the site setting for one test,
// and the banner's pieces; screens are read with support/screens.h.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/scripted/scripted.h"
#include "platform/text.h"
#include "shell/prims.h"
#include "support/screens.h"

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

}  // namespace qw::testing
