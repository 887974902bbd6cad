// The byte structure of GBK text, and one character's conversion by the
// platform's own tables (iconv on POSIX systems, code page 936 on Windows).
#pragma once

#include <string>
#include <string_view>

namespace qw::gbk {

// The first byte of a two-byte GBK character, and the bytes that may follow it.
constexpr bool is_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

inline constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Appends the UTF-8 of one two-byte character; false (nothing appended) when
// the tables lack it, or true with the replacement mark appended.
bool pair_to_utf8(unsigned char lead, unsigned char trail, std::string& out);

// Appends the GBK of one UTF-8 character (already cut out); false when GBK
// lacks it.
bool char_to_gbk(std::string_view utf8_char, std::string& out);

}  // namespace qw::gbk
