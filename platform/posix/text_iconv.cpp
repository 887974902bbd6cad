// GBK <-> UTF-8 through the C library's iconv (POSIX systems).
#include <iconv.h>

#include <cerrno>

#include "platform/text.h"

namespace qw {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// A trail may be an ASCII letter (0x41 is one), so GBK text can only be split by walking from its
// start, as gbk_to_utf8() does.
bool is_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// One iconv conversion of a short run; false when iconv refuses it.
bool convert(iconv_t cd, std::string_view in, std::string& out) {
  char buf[16];
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = buf;
  size_t dst_left = sizeof buf;
  // Puts the shared descriptor back in its initial state, so nothing of an earlier refused run
  // carries over.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
  // After a refusal nothing has been appended, so the caller adds its replacement cleanly.
  out.append(buf, dst - buf);
  return true;
}

struct Iconv {
  iconv_t cd;
  Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

}  // namespace

std::string gbk_to_utf8(std::string_view gbk) {
  // Opened at the first call and kept. If the open fails, ASCII still passes and each pair becomes
  // U+FFFD.
  static Iconv cv("UTF-8", "GBK");
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  for (size_t i = 0; i < gbk.size();) {
    unsigned char b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (is_lead(b) && i + 1 < gbk.size() && is_trail(static_cast<unsigned char>(gbk[i + 1]))) {
      if (!cv.ok() || !convert(cv.cd, gbk.substr(i, 2), out)) out += kReplacement;
      i += 2;
    } else if (is_lead(b) && i + 1 == gbk.size()) {
      ++i;  // a lead byte still waiting for its trail
    } else {
      // Only one byte is skipped, so the next is looked at again: 0x81 0x20 gives U+FFFD and a
      // space.
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

std::string utf8_to_gbk(std::string_view utf8) {
  static Iconv cv("GBK", "UTF-8");
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    // 0xE4 >> 4 is 14, so three bytes. A stray continuation byte counts as 1 and ends as '?'.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + len > utf8.size()) len = utf8.size() - i;
    if (len == 1 && b < 0x80) {
      out += static_cast<char>(b);
    } else if (!cv.ok() || !convert(cv.cd, utf8.substr(i, len), out)) {
      out += '?';
    }
    i += len;
  }
  return out;
}

}  // namespace qw
