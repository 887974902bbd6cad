// Strings and reports that are not keys, put between any two pieces of
// what a terminal sends, change nothing the key decoder makes of them.
//
// Input: one byte of settings (bit 0: key releases reported; bit 1: text
// on; bit 2: GBK; bit 3: win32-input-mode on; the rest seed the cuts), one
// byte for the length of the bytes before, those bytes, one byte for the
// kind of string or report (below), two for its payload's length, the
// payload (its bytes that would end the string mapped to others), then the
// bytes after. Properties, whenever the bytes before leave the decoder
// between two sequences:
//  - the string or report, fed in pieces of any size, gives no key and no
//    text (a late answer to a query gives only its answer) and leaves the
//    decoder between two sequences again;
//  - what the bytes after decode to is what they decode to with no string
//    before them.
#include <string>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/term/key_decoder.h"

using qw::term::Input;
using qw::term::KeyDecoder;

namespace {

// The payload of a string: every byte but those that end or cut it.
std::string payload(std::string_view p, bool c1) {
  std::string s(p);
  for (char& ch : s) {
    const unsigned char b = static_cast<unsigned char>(ch);
    if (b == 0x07 || b == 0x18 || b == 0x1A || b == 0x1B || (c1 && b == 0x9C)) ch = 'x';
  }
  return s;
}

// Digits and ";" from the payload, for a report's parameters.
std::string numbers(std::string_view p) {
  std::string s;
  for (char ch : p) s += static_cast<unsigned char>(ch) % 11 == 10 ? ';' : static_cast<char>('0' + static_cast<unsigned char>(ch) % 11);
  return s;
}

// The string or report of the kind, and whether it is an answer (an input
// of its own is allowed then, but no key or text).
std::string make(unsigned kind, std::string_view p, bool gbk, bool& answer) {
  answer = false;
  switch (kind % 14) {
    case 0: return "\x1b]" + payload(p, false) + "\x07";
    case 1: return "\x1b]" + payload(p, false) + "\x1b\\";
    case 2: return "\x1bP" + payload(p, false) + "\x1b\\";
    case 3: return "\x1b_" + payload(p, false) + "\x1b\\";
    case 4: return "\x1b^" + payload(p, false) + "\x1b\\";
    case 5: return "\x1bX" + payload(p, false) + "\x07";
    case 6:
      if (gbk) return "\x1b]" + payload(p, false) + "\x07";  // no 8-bit forms there
      return std::string(1, "\x90\x98\x9d\x9e\x9f"[p.size() % 5]) + payload(p, true) + "\x9c";
    case 7: {  // X10 mouse: three bytes of 32 and more
      std::string s = "\x1b[M";
      for (std::size_t i = 0; i < 3; ++i)
        s += static_cast<char>(0x20 + (i < p.size() ? static_cast<unsigned char>(p[i]) : 0) % 0x60);
      return s;
    }
    case 8: return "\x1b[<" + numbers(p.substr(0, 40)) + (p.size() % 2 ? "M" : "m");
    case 9: return "\x1b[32;" + numbers(p.substr(0, 40)) + "M";  // urxvt mouse
    case 10: return "\x1b[2" + numbers(p.substr(0, 20)) + ";1R";  // a cursor position report
    case 11: answer = true; return "\x1b[?" + numbers(p.substr(0, 20)) + "$y";
    case 12: answer = true; return "\x1b[?" + numbers(p.substr(0, 20)) + "u";
    default: answer = true; return "\x1b[?" + numbers(p.substr(0, 40)) + "c";
  }
}

void feed_in_pieces(KeyDecoder& d, std::string_view s, unsigned seed, std::vector<Input>& out) {
  for (std::size_t at = 0; at < s.size();) {
    seed = seed * 1103515245u + 12345u;
    std::size_t n = 1 + (seed >> 16) % 64;
    if (n > s.size() - at) n = s.size() - at;
    d.feed(s.substr(at, n), out);
    at += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::fuzz::Bytes in(data, size);
  const unsigned settings = in.byte();
  const bool gbk = (settings & 4) != 0;
  const std::string_view before = in.take(in.byte());
  const unsigned kind = in.byte();
  const std::size_t length = static_cast<std::size_t>(in.byte()) << 8 | in.byte();
  const std::string_view p = in.take(length);
  const std::string_view after = in.rest();

  auto fresh = [&] {
    KeyDecoder d;
    d.set_event_types((settings & 1) != 0);
    d.set_text((settings & 2) != 0, gbk);
    d.set_win32((settings & 8) != 0);
    return d;
  };
  KeyDecoder with = fresh(), without = fresh();
  std::vector<Input> a, b;
  with.feed(before, a);
  without.feed(before, b);
  if (with.pending()) return 0;  // the string would be part of another sequence

  bool answer = false;
  const std::string s = make(kind, p, gbk, answer);
  const std::size_t n = a.size();
  feed_in_pieces(with, s, settings >> 4, a);
  QW_FUZZ_CHECK(!with.pending());
  for (std::size_t i = n; i < a.size(); ++i) {
    QW_FUZZ_CHECK(answer);
    QW_FUZZ_CHECK(a[i].type != Input::key && a[i].type != Input::text);
  }
  a.resize(n);

  with.feed(after, a);
  without.feed(after, b);
  with.flush(a);
  without.flush(b);
  QW_FUZZ_CHECK(a == b);
  return 0;
}
