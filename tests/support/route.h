// A route through a level written as text, one press per character:
//   "DDS"    three presses, D, D and S, each one a turn;
//   "(DE)"   D and E held together, one turn;
//   "^S"     Ctrl+S (a chord; its letter also counts as the key itself);
//   "(^SW)"  Ctrl, S and W together;
//   "."      a press of X, which no maze level listens to: the turn passes.
#pragma once

#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/scripted.h"

namespace qw::testing {

inline void press_keys(Script& s, const std::vector<int>& k) {
  switch (k.size()) {
    case 1: s.press({k[0]}); break;
    case 2: s.press({k[0], k[1]}); break;
    case 3: s.press({k[0], k[1], k[2]}); break;
    case 4: s.press({k[0], k[1], k[2], k[3]}); break;
    default: throw std::invalid_argument("a press holds one to four keys");
  }
}

inline void route(Script& s, std::string_view r) {
  std::vector<int> keys;
  bool group = false;
  for (char ch : r) {
    if (ch == '(') {
      group = true;
    } else if (ch == '^') {
      keys.push_back(VK_CONTROL);
    } else {
      if (ch == ')')
        group = false;
      else
        keys.push_back(ch == '.' ? 'X' : static_cast<unsigned char>(ch));
      if (!group) {
        press_keys(s, keys);
        keys.clear();
      }
    }
  }
  if (!keys.empty()) throw std::invalid_argument("a route ends inside a press");
}

}  // namespace qw::testing
