// Which character set the terminal shows: the game's GBK bytes pass
// unchanged on a Chinese national locale, become Big5 on a Big5 locale
// (platform/posix/big5.h) and UTF-8 everywhere else.
#pragma once

#include <string>
#include <string_view>

namespace qw::term {

// A character set's name as the checks below compare it: upper case,
// without "-" and "_" ("Big5-HKSCS" and "big5_hkscs" are "BIG5HKSCS").
std::string charset_key(std::string_view name);

// Whether a character set name (what nl_langinfo(CODESET) says, or the part
// of a locale name after the dot) shows GBK bytes as they are: GBK, GB18030,
// GB2312 / EUC-CN, CP936. Case, "-" and "_" do not matter.
bool charset_is_gbk(std::string_view name);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) is such a character
// set. Anything else, including no locale at all, counts as UTF-8, as
// today's terminals are.
bool locale_is_gbk();

// Whether the user's locale is a Big5 one (BIG5, BIG5-HKSCS, CP950), asked
// the same way.
bool locale_is_big5();

// GBK text as the terminal shows it: unchanged on a GBK locale, Big5 on a
// Big5 one, UTF-8 otherwise. For the lines written outside the game's screen.
std::string for_terminal(std::string_view gbk);

}  // namespace qw::term
