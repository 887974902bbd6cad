// GBK <-> UTF-8, character by character; the characters themselves come
// from the platform's tables (platform/gbk_char.h).
#include "platform/text.h"

#include <cstdio>

#include "platform/gbk_char.h"

namespace qw {

std::string gbk_to_utf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  for (std::size_t i = 0; i < gbk.size();) {
    const auto b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (gbk::is_lead(b) && i + 1 < gbk.size() && gbk::is_trail(static_cast<unsigned char>(gbk[i + 1]))) {
      if (!gbk::pair_to_utf8(b, static_cast<unsigned char>(gbk[i + 1]), out)) out += gbk::kReplacement;
      i += 2;
    } else if (gbk::is_lead(b) && i + 1 == gbk.size()) {
      ++i;  // a lead byte still waiting for its trail
    } else {
      out += gbk::kReplacement;
      ++i;
    }
  }
  return out;
}

std::string utf8_to_gbk(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + len > utf8.size()) len = utf8.size() - i;
    if (len == 1 && b < 0x80)
      out += static_cast<char>(b);
    else if (!gbk::char_to_gbk(utf8.substr(i, len), out))
      out += '?';
    i += len;
  }
  return out;
}

std::string shown_path(std::string_view path, bool utf8) {
  std::string out;
  out.reserve(path.size());
  auto hex = [&out](unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    out += buf;
  };
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (b < 0x20 || b == 0x7F) {
      hex(b);
    } else if (utf8 && b == 0xC2 && i + 1 < path.size() && static_cast<unsigned char>(path[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(path[i + 1]) <= 0x9F) {
      hex(b);
      hex(static_cast<unsigned char>(path[++i]));
    } else {
      out += path[i];
    }
  }
  return out;
}

}  // namespace qw
