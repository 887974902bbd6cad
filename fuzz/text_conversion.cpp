// GBK <-> UTF-8 (platform/text.h), which every terminal frame and every
// typed character on a UTF-8 terminal goes through, on any bytes.
//
// Input: the bytes, read both as GBK and as UTF-8. Properties:
//  - GBK to UTF-8 gives valid UTF-8, and each GBK character the tables
//    know comes back to its own two bytes;
//  - UTF-8 to GBK gives only ASCII, whole GBK characters, and the euro
//    sign's one byte (0x80, as glibc's GBK and code page 936 have it): no
//    lead byte without its trail, to swallow the next character on a GBK
//    screen.
#include <string>

#include "fuzz/fuzz.h"
#include "platform/gbk_char.h"
#include "platform/text.h"

namespace {

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = qw::fuzz::utf8_len(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::string utf8 = qw::gbk_to_utf8(bytes);
  QW_FUZZ_CHECK(valid_utf8(utf8));
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (!qw::fuzz::gbk_pair(bytes, i)) continue;
    const std::string_view pair = bytes.substr(i, 2);
    const std::string one = qw::gbk_to_utf8(pair);
    if (one != qw::gbk::kReplacement) QW_FUZZ_CHECK(qw::utf8_to_gbk(one) == pair);
    ++i;
  }

  const std::string gbk = qw::utf8_to_gbk(bytes);
  for (std::size_t i = 0; i < gbk.size();) {
    if (static_cast<unsigned char>(gbk[i]) <= 0x80) {
      ++i;
      continue;
    }
    QW_FUZZ_CHECK(qw::fuzz::gbk_pair(gbk, i));
    i += 2;
  }
  return 0;
}
