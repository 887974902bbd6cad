/*
 * Renders screens as UTF-8 strings tagged with attributes, and scans a script's screens for a
 * text.
 */
#include "support/screens.h"

#include <algorithm>

#include "platform/text.h"

namespace qw::testing {

std::string show(const Runs& runs) {
  Screen merged;
  // Hand-written runs pass through Screen::runs() too, so both sides of a comparison are split
  // alike.
  merged.pieces = runs;
  std::string out;
  for (const Piece& p : merged.runs()) out += "[" + std::to_string(p.attr) + "]" + gbk_to_utf8(p.text);
  return out;
}

std::string show(const Screen& screen) { return show(screen.runs()); }

// `from` is used as an index unchecked, so it must not be negative; past the last screen the
// result is -1.
int screen_with(const Script& s, std::string_view needle, int from) {
  for (int i = from; i < static_cast<int>(s.screens().size()); ++i)
    if (s.screens()[i].has(needle)) return i;
  return -1;
}

int screens_with(const Script& s, std::string_view needle) {
  const auto& all = s.screens();
  return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Screen& sc) { return sc.has(needle); }));
}

}  // namespace qw::testing
