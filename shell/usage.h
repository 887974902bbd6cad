// The command line: what `qiwen --help` and `qiwen --version` print, and
// what the arguments ask for. Pure: shell/entry.cpp prints and acts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qw {

// The version line, GBK.
extern const char kVersionText[];

// The usage, GBK: the options and how the game starts. Printed by --help
// (before kKeysText and the files), and after an unknown argument.
extern const char kUsageText[];

// The language part of --help, GBK: --lang, QIWEN_LANG and the locale.
extern const char kLanguageText[];

// The keys of the menus and the levels, GBK, as the manual page lists
// them: the second part of --help.
extern const char kKeysText[];

// What the command line asks for: parse_args() of the arguments after the
// program's name. Pure.
struct Args {
  enum Action { play, record, replay, help, version, refused };
  Action action = play;
  std::string file;   // record, replay: the file
  double speed = 1;   // replay: --speed
  std::string lang;   // --lang's name, one language_named() knows; empty: not given
  // refused: why, GBK, one line with its break; `unknown` when it was an
  // argument the game does not know (main names it, then the usage).
  std::string error;
  std::string unknown;
  bool is_unknown = false;
};
Args parse_args(const std::vector<std::string_view>& args);

// The exit status of a command line refused (and of --help or --version
// that could not write its text: 1).
constexpr int kUsageStatus = 2;
constexpr int kWriteFailedStatus = 1;

}  // namespace qw
