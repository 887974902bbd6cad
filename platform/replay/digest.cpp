#include "platform/replay/digest.h"

namespace qw::replay {

namespace {
constexpr char kHex[] = "0123456789abcdef";
}  // namespace

void Digest::tag(char t) {
  byte(0xFF);  // never a byte of GBK text
  byte(static_cast<unsigned char>(t));
}

void Digest::text(std::string_view gbk) {
  for (char ch : gbk) byte(static_cast<unsigned char>(ch));
}

void Digest::attr(int attr) {
  if (attr == attr_) return;
  attr_ = attr;
  tag('A');
  byte(static_cast<unsigned char>(attr));
}

void Digest::box(std::string_view caption, std::string_view text) {
  tag('B');
  this->text(caption);
  tag('b');
  this->text(text);
  tag('b');
}

std::string Digest::hex() const {
  std::string s(16, '0');
  for (int i = 0; i < 16; ++i) s[static_cast<std::size_t>(i)] = kHex[(h_ >> (60 - 4 * i)) & 15];
  return s;
}

}  // namespace qw::replay
