// The table of tests/download_answers.inc as C++: the site's answers and
// what the game makes of each, for every backend's download tests.
#pragma once

#include <string>
#include <vector>

namespace qw::download_table {

struct ServedAnswer {
  const char* what;
  const char* path;      // under /nvx/
  int status;
  const char* location;  // "" for none; a path of the table or a whole address
  const char* body;
  long times;            // the body, this many times over
  bool kept;             // the body at the end of the redirects replaces data.txt
  bool kept_by_a_browser;

  // The answer at the end of the redirects within the table (at most
  // `hops` of them), which is what a kept answer leaves in data.txt.
  const ServedAnswer& end(int hops = 20) const;
  std::string bytes() const {
    std::string out;
    for (long i = 0; i < times; ++i) out += body;
    return out;
  }
  // The address the Location header names, on `base` (http://host:port).
  std::string location_on(const std::string& base) const {
    const std::string l = location;
    return l.find("://") != std::string::npos ? l : base + "/nvx/" + l;
  }
};

inline const std::vector<ServedAnswer>& served_answers() {
  static const std::vector<ServedAnswer> all = {
#define ANSWER(what, path, status, location, body, times, kept, browser) \
  {what, path, status, location, body, times, kept, browser},
#include "download_answers.inc"
#undef ANSWER
  };
  return all;
}

inline const ServedAnswer* served_answer(const std::string& path) {
  for (const ServedAnswer& a : served_answers())
    if (path == a.path) return &a;
  return nullptr;
}

inline const ServedAnswer& ServedAnswer::end(int hops) const {
  const ServedAnswer* at = this;
  while (hops-- > 0 && at->location[0])
    if (const ServedAnswer* next = served_answer(at->location)) at = next;
    else break;
  return *at;
}

}  // namespace qw::download_table
