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

}  // namespace qw
