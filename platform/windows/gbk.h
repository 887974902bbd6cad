// GBK byte structure, for writing text that the typewriter hands over one
// byte at a time.
#pragma once

#include <string>
#include <string_view>

#include "platform/gbk.h"

namespace qw::win {

// The Windows code page of GBK.
constexpr unsigned kGbkCodePage = 936;

using gbk::is_lead;
using gbk::is_trail;

// Joins GBK output written in pieces so that no character is cut in two: a
// lead byte at the end of a piece is held back until its trail byte comes.
// A lead byte followed by something that cannot trail it goes out alone
// (the console shows its mark for a bad character) and the text goes on.
class GbkJoin {
 public:
  // The bytes of `piece` that can go out now, after what was held back.
  std::string take(std::string_view piece);
  // Forgets a held-back lead byte (the screen it belonged to is gone).
  void drop() { lead_ = 0; }
  bool holding() const { return lead_ != 0; }

 private:
  unsigned char lead_ = 0;
};

inline std::string GbkJoin::take(std::string_view piece) {
  std::string out;
  out.reserve(piece.size() + 1);
  for (char ch : piece) {
    const auto b = static_cast<unsigned char>(ch);
    if (lead_) {
      out += static_cast<char>(lead_);
      lead_ = 0;
      if (is_trail(b)) {
        out += ch;
        continue;
      }
    }
    if (is_lead(b))
      lead_ = b;
    else
      out += ch;
  }
  return out;
}

}  // namespace qw::win
