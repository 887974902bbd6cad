// The process's environment, read through the platform: main asks it for
// the variables that choose the language (shell/choose_lang.h).
#pragma once

#include <string>

namespace qw {

// The value of the environment variable `name`; empty when it is not set.
// On Windows the process's variables as the C library has them (the game
// is started from a console, where LANG and the like are rare: then the
// game speaks 简体 unless told otherwise). Reads only.
std::string environment(const char* name);

}  // namespace qw
