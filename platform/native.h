// The console of the machine the game runs on: the terminal on POSIX
// systems, the console window on Windows, the page's terminal in a browser.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace qw {

// Takes over the terminal or console window (raw input, the alternate
// screen, colours) until the returned console is destroyed or quit() is
// called; every way out of the program puts it back as it was found. When
// there is no terminal to take over, says so and ends the program with a
// non-zero status. In a browser (platform/web/) there is always the page's
// terminal; nothing is taken over and nothing needs putting back.
std::unique_ptr<Console> open_native_console();

// The status the program ends with when there is no terminal to play in, or
// it went away (on every platform).
constexpr int kNoTerminalStatus = 3;

// A steady clock in milliseconds (from any start; never goes back). Main
// reads it for a replay's times while a game is recorded.
long long steady_ms();

// The command line's own texts (--help, --version, its errors), printed by
// main before any console is taken; `err`: to the error stream, else to the
// standard output.
//
// GBK text as the system shows it: in the terminal's character set on POSIX
// systems (platform/posix/charset.h); on a Windows console through its
// wide-character writes, else (a pipe, a file) as GBK bytes.
void print_text(bool err, std::string_view gbk);
// A path or argument as the system holds it (the file system's bytes on
// POSIX systems, UTF-8 on Windows), its control bytes escaped (shown_path()
// of platform/text.h).
void print_path(bool err, std::string_view path);
// Whether all printed so far reached its stream (flushed now): false after
// a write error, say to a full disk.
bool printed_all(bool err);
// The path as the game's GBK texts show it, control bytes escaped (the
// recorder's message of a failed write names its file so).
std::string path_as_gbk(std::string_view path);

}  // namespace qw
