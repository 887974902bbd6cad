#include "platform/texts.h"

#include <utility>

namespace qw {

namespace {
PlatformTexts& current() {
  static PlatformTexts texts;
  return texts;
}
}  // namespace

const PlatformTexts& platform_texts() { return current(); }

void set_platform_texts(PlatformTexts texts) { current() = std::move(texts); }

std::string fill_in(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (std::size_t i = 0; i < pattern.size();) {
    // "{n}": one digit, 1 to 9.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9' &&
        pattern[i + 2] == '}') {
      const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '1');
      if (n < values.size()) {
        out += values.begin()[n];
        i += 3;
        continue;
      }
    }
    // A GBK character whole: its second byte may be a '{'.
    if (static_cast<unsigned char>(pattern[i]) >= 0x81 && i + 1 < pattern.size()) out += pattern[i++];
    out += pattern[i++];
  }
  return out;
}

}  // namespace qw
