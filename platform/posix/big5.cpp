#include "platform/posix/big5.h"

#include <iconv.h>

#include <unordered_map>

#include "platform/posix/charset.h"
#include "platform/text.h"

namespace qw::term {

namespace {

// The simplified pictures and their traditional forms (GBK, as every literal
// of the game).
constexpr std::pair<const char*, const char*> kTraditional[] = {
    {"墙", "牆"}, {"门", "門"}, {"钥", "鑰"}, {"电", "電"}, {"弹", "彈"}, {"樯", "檣"},
    {"喷", "噴"}, {"纹", "紋"}, {"阵", "陣"}, {"录", "錄"},
};

constexpr const char* kMissing = "\xA1\x48";  // "？" in Big5

// Big5 of one character through iconv; empty when it has none.
std::string iconv_big5(std::string_view utf8_char) {
  static iconv_t cd = [] {
    iconv_t c = iconv_open("BIG5", "UTF-8");
    return c;
  }();
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char out[8];
  char* src = const_cast<char*>(utf8_char.data());
  char* dst = out;
  std::size_t in_left = utf8_char.size(), out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &src, &in_left, &dst, &out_left) == static_cast<std::size_t>(-1)) return {};
  return std::string(out, dst - out);
}

std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool charset_is_big5(std::string_view name) {
  const std::string n = charset_key(name);
  return n == "BIG5" || n == "BIG5HKSCS" || n == "CP950" || n == "CNBIG5";
}

std::string big5_of(std::string_view utf8_char) {
  for (const auto& [simplified, traditional] : kTraditional)
    if (utf8_char == gbk_to_utf8(simplified)) return iconv_big5(gbk_to_utf8(traditional));
  std::string b = iconv_big5(utf8_char);
  return b.empty() ? kMissing : b;
}

std::string Big5Out::convert(std::string_view utf8) {
  static std::unordered_map<std::string, std::string> known;
  std::string in = carry_ + std::string(utf8);
  carry_.clear();
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += in[i++];
      continue;
    }
    const std::size_t n = utf8_length(b);
    if (n == 0) {
      out += '?';
      ++i;
      continue;
    }
    if (i + n > in.size()) {
      carry_ = in.substr(i);
      break;
    }
    const std::string ch = in.substr(i, n);
    auto it = known.find(ch);
    if (it == known.end()) it = known.emplace(ch, big5_of(ch)).first;
    out += it->second;
    i += n;
  }
  return out;
}

}  // namespace qw::term
