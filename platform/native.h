// The console of the machine the game runs on: the terminal on POSIX
// systems, the console window on Windows, the page's terminal in a browser.
#pragma once

#include <memory>

#include "platform/console.h"

namespace qw {

// Takes over the terminal or console window (raw input, the alternate
// screen, colours) until the returned console is destroyed or quit() is
// called; every way out of the program puts it back as it was found. When
// there is no terminal to take over, says so and ends the program with a
// non-zero status. In a browser (platform/web/) there is always the page's
// terminal; nothing is taken over and nothing needs putting back.
std::unique_ptr<Console> open_native_console();

// A steady clock in milliseconds (from any start; never goes back). Main
// reads it for a replay's times while a game is recorded.
long long steady_ms();

}  // namespace qw
