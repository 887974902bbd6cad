// GBK <-> UTF-8 through the C library's iconv (POSIX systems).
#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/gbk_char.h"

namespace qw {

namespace {

// One iconv conversion of a short run; false when iconv refuses it.
bool convert(iconv_t cd, std::string_view in, std::string& out) {
  char buf[16];
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dst = buf;
  size_t dst_left = sizeof buf;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
  out.append(buf, dst - buf);
  return true;
}

// The names GBK goes by: glibc, GNU libiconv (macOS up to 13) and the
// Citrus iconv of FreeBSD and later macOS all know "GBK"; "CP936" is the
// same table, and GB18030 extends GBK keeping its two-byte codes.
constexpr const char* kGbkNames[] = {"GBK", "CP936", "GB18030"};

struct Iconv {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  // GBK to UTF-8 (to_gbk false) or back, under the first GBK name iconv knows.
  explicit Iconv(bool to_gbk) {
    for (const char* gbk : kGbkNames) {
      cd = to_gbk ? iconv_open(gbk, "UTF-8") : iconv_open("UTF-8", gbk);
      if (ok()) break;
    }
  }
  ~Iconv() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// The UTF-8 of each two-byte GBK character, asked of iconv the first time
// the character is met: the terminal converts every character of every
// frame, and iconv costs far more per call than a look-up. An entry holds
// the length (low byte, 0 while unknown) and up to three bytes.
std::atomic<std::uint32_t> g_pairs[1 << 16];

void append_pair(iconv_t cd, bool ok, unsigned char lead, unsigned char trail, std::string& out) {
  std::atomic<std::uint32_t>& slot = g_pairs[lead << 8 | trail];
  std::uint32_t e = slot.load(std::memory_order_relaxed);
  if (e == 0) {
    std::string u;
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    if (!ok || !convert(cd, std::string_view(pair, 2), u) || u.empty() || u.size() > 3) u = gbk::kReplacement;
    e = static_cast<std::uint32_t>(u.size());
    for (size_t k = 0; k < u.size(); ++k) e |= static_cast<std::uint32_t>(static_cast<unsigned char>(u[k])) << (8 * (k + 1));
    slot.store(e, std::memory_order_relaxed);
  }
  for (std::uint32_t k = 1; k <= (e & 0xFF); ++k) out += static_cast<char>((e >> (8 * k)) & 0xFF);
}

}  // namespace

namespace gbk {

bool pair_to_utf8(unsigned char lead, unsigned char trail, std::string& out) {
  static Iconv cv(false);
  append_pair(cv.cd, cv.ok(), lead, trail, out);  // a character iconv lacks is remembered as the mark
  return true;
}

bool char_to_gbk(std::string_view utf8_char, std::string& out) {
  static Iconv cv(true);
  return cv.ok() && convert(cv.cd, utf8_char, out);
}

}  // namespace gbk

}  // namespace qw
