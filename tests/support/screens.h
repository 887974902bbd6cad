// Reading what the scripted console wrote, screen by screen: a screen as
// runs of one attribute each, for comparing whole screens, and which screens
// show a text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted.h"

namespace qw::testing {

// A screen as runs of one attribute each, readable for equality checks that
// print well when they fail: "[13]text[7]text".
using Runs = std::vector<Piece>;
std::string show(const Runs& runs);
std::string show(const Screen& screen);

// Index of the first screen at or after `from` that shows `needle`; -1 when none.
int screen_with(const Script& s, std::string_view needle, int from = 0);
// How many of the screens so far show `needle`.
int screens_with(const Script& s, std::string_view needle);

}  // namespace qw::testing
