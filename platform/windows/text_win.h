// Text for the Windows calls that take UTF-16.
#pragma once

#include <string>
#include <string_view>

#include "platform/windows/code_page.h"

namespace qw::win {

// Bytes in `code_page` (GBK unless told) as UTF-16; a byte the table lacks
// becomes the table's mark for a bad character.
std::wstring widen(std::string_view text, unsigned code_page = kGbkCodePage);

}  // namespace qw::win
