// What the fuzz targets share: a reader of the fuzzer's bytes, and the check
// that ends the run (libFuzzer saves the input that reached it) with the
// property that failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/gbk_char.h"

namespace qw::fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
  std::abort();
}

#define QW_FUZZ_CHECK(cond) ((cond) ? (void)0 : ::qw::fuzz::fail(#cond, __FILE__, __LINE__))

// The input taken piece by piece; past its end every read gives zeros.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Up to n bytes (fewer at the end).
  std::string_view take(std::size_t n) {
    if (n > size_ - pos_) n = size_ - pos_;
    std::string_view s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  std::string_view rest() { return take(size_ - pos_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The length of the UTF-8 character at s[i]; 0 when none begins there (a
// stray or missing continuation, an overlong form, a surrogate) or when it
// is a C1 control.
inline std::size_t utf8_len(std::string_view s, std::size_t i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  const std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  std::uint32_t cp = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (c & 0x3F);
  }
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp >= 0x80 && cp <= 0x9F) return 0;
  return n;
}

// Whether a whole GBK double-byte character begins at s[i].
inline bool gbk_pair(std::string_view s, std::size_t i) {
  return i + 1 < s.size() && gbk::is_lead(static_cast<unsigned char>(s[i])) &&
         gbk::is_trail(static_cast<unsigned char>(s[i + 1]));
}

}  // namespace qw::fuzz
