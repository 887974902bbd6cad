// What `qiwen --help` and `qiwen --version` print, and how a path is shown
// there. Pure: shell/entry.cpp prints them.
#pragma once

#include <string>
#include <string_view>

namespace qw {

// The version line, GBK.
extern const char kVersionText[];

// The usage, GBK: the options, then the keys of the menus and the levels (as
// the manual page lists them). Printed by --help, and after an unknown
// argument.
extern const char kUsageText[];

// The language part of --help, GBK: --lang, QIWEN_LANG and the locale.
extern const char kLanguageText[];

// The keys part of --help, GBK.
extern const char kKeysText[];

// A path's bytes made safe to print on a terminal: each control byte (C0 and
// DEL; on a UTF-8 terminal, `utf8`, also the C1 controls as UTF-8 writes
// them, 0xC2 0x80-0x9F, which in GBK are a character) becomes "\xHH", so a
// folder named with an escape sequence cannot retitle or reprogram the
// terminal; every other byte stays.
std::string shown_path(std::string_view path, bool utf8);

}  // namespace qw
