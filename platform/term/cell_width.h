// How many cells a terminal gives a character. The console gives every GBK
// character two; terminals agree only on the East Asian Wide and Fullwidth
// ones.
#pragma once

#include <string_view>

namespace qw::term {

// Whether every terminal shows this character (its UTF-8, one character)
// two cells wide. The rest of GBK (Greek, Cyrillic, box drawing, ·, “”, …)
// is "ambiguous": one cell on most Western terminals, two on Chinese ones.
bool always_wide(std::string_view utf8);

}  // namespace qw::term
