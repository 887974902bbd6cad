#include "platform/term/cell_width.h"

namespace qw::term {

namespace {

// The code point of one UTF-8 character (0 for none or a longer one: GBK
// has no character beyond the first plane).
unsigned code_point(std::string_view u) {
  if (u.empty()) return 0;
  auto b = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(u[i])); };
  if (b(0) < 0x80) return b(0);
  if (u.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (u.size() == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return 0;
}

}  // namespace

bool always_wide(std::string_view utf8) {
  unsigned cp = code_point(utf8);
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
         (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6);
}

}  // namespace qw::term
