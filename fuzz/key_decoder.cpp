// The terminal key decoder on any bytes, read whole or cut into pieces.
//
// Input: one byte of settings (bit 0: the terminal reports key releases;
// bit 1: typed characters are reported as text too, bit 2: in GBK; bit 3:
// win32-input-mode is on; the rest seed the cuts), then the bytes the
// terminal sends. Properties:
//  - whatever the bytes, decoding ends and every key event has a key code
//    the key state can hold (0-255);
//  - a text input is one whole printable character: ASCII, or one UTF-8
//    character (no control) on a UTF-8 terminal, one GBK pair on a GBK one;
//  - the same bytes cut into reads anywhere decode to the same events as in
//    one read (a sequence split across reads is completed by the next), also
//    on the decoder's clock with the reads closer than kEscMs, and the end
//    expired at its deadline;
//  - after flush() nothing is pending, so garbage never sticks.
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/term/key_decoder.h"

using qw::term::Input;
using qw::term::KeyDecoder;

namespace {

struct Settings {
  bool events, text, gbk, win32;
};

std::vector<Input> decode(std::string_view bytes, Settings how, unsigned seed, bool clocked = false) {
  KeyDecoder d;
  d.set_event_types(how.events);
  d.set_text(how.text, how.gbk);
  d.set_win32(how.win32);
  std::vector<Input> out;
  if (seed == 0) {
    d.feed(bytes, out);
  } else {
    // Reads of 1 to 8 bytes, their lengths (and on the clock their gaps)
    // drawn from the seed.
    std::size_t at = 0;
    qw::term::Ms t = 0;
    while (at < bytes.size()) {
      seed = seed * 1103515245u + 12345u;
      std::size_t n = 1 + (seed >> 16) % 8;
      if (n > bytes.size() - at) n = bytes.size() - at;
      if (clocked) {
        t += (seed >> 8) % KeyDecoder::kEscMs;
        d.feed(t, bytes.substr(at, n), out);
      } else {
        d.feed(bytes.substr(at, n), out);
      }
      at += n;
    }
  }
  if (clocked && d.pending()) QW_FUZZ_CHECK(d.expire(d.deadline(), out));
  d.flush(out);
  QW_FUZZ_CHECK(!d.pending());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::fuzz::Bytes in(data, size);
  const unsigned settings = in.byte();
  const Settings how{(settings & 1) != 0, (settings & 2) != 0, (settings & 4) != 0, (settings & 8) != 0};
  const std::string_view bytes = in.rest();

  const std::vector<Input> whole = decode(bytes, how, 0);
  for (const Input& e : whole) {
    if (e.type == Input::key) QW_FUZZ_CHECK(e.vk >= 0 && e.vk <= 0xFF);
    if (e.type != Input::text) continue;
    QW_FUZZ_CHECK(how.text);
    const std::string_view t = e.typed();
    QW_FUZZ_CHECK(!t.empty());
    if (t.size() == 1)
      QW_FUZZ_CHECK(t[0] >= 0x20 && t[0] < 0x7F);
    else if (how.gbk)
      QW_FUZZ_CHECK(t.size() == 2 && qw::fuzz::gbk_pair(t, 0));
    else
      QW_FUZZ_CHECK(qw::fuzz::utf8_len(t, 0) == t.size());
  }
  QW_FUZZ_CHECK(decode(bytes, how, (settings >> 4) + 1) == whole);
  QW_FUZZ_CHECK(decode(bytes, how, (settings >> 4) + 1, true) == whole);
  return 0;
}
