// GBK text as a person reads it.
#pragma once

#include <string>
#include <string_view>

namespace qw {

// GBK (code page 936) bytes to UTF-8. An invalid byte becomes U+FFFD and the
// rest of the text stays intact; a lead byte at the very end without its
// trail byte is dropped.
std::string gbk_to_utf8(std::string_view gbk);

// UTF-8 to GBK; a character GBK lacks becomes "?".
std::string utf8_to_gbk(std::string_view utf8);

// A path's bytes made safe to print on a terminal: each control byte (C0 and
// DEL; on a UTF-8 terminal, `utf8`, also the C1 controls as UTF-8 writes
// them, 0xC2 0x80-0x9F, which in GBK are a character) becomes "\xHH", so a
// folder named with an escape sequence cannot retitle or reprogram the
// terminal; every other byte stays.
std::string shown_path(std::string_view path, bool utf8);

}  // namespace qw
