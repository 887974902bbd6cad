// The terminal key decoder on any bytes, read whole or cut into pieces.
//
// Input: one byte of settings (bit 0: the terminal reports key releases;
// the rest seed the cuts), then the bytes the terminal sends. Properties:
//  - whatever the bytes, decoding ends and every key event has a key code
//    the key state can hold (0-255);
//  - the same bytes cut into reads anywhere decode to the same events as in
//    one read (a sequence split across reads is completed by the next);
//  - after flush() nothing is pending, so garbage never sticks.
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/term/key_decoder.h"

using qw::term::Input;
using qw::term::KeyDecoder;

namespace {

std::vector<Input> decode(std::string_view bytes, bool events, unsigned seed) {
  KeyDecoder d;
  d.set_event_types(events);
  std::vector<Input> out;
  if (seed == 0) {
    d.feed(bytes, out);
  } else {
    // Reads of 1 to 8 bytes, their lengths drawn from the seed.
    std::size_t at = 0;
    while (at < bytes.size()) {
      seed = seed * 1103515245u + 12345u;
      std::size_t n = 1 + (seed >> 16) % 8;
      if (n > bytes.size() - at) n = bytes.size() - at;
      d.feed(bytes.substr(at, n), out);
      at += n;
    }
  }
  d.flush(out);
  QW_FUZZ_CHECK(!d.pending());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::fuzz::Bytes in(data, size);
  const unsigned settings = in.byte();
  const bool events = settings & 1;
  const std::string_view bytes = in.rest();

  const std::vector<Input> whole = decode(bytes, events, 0);
  for (const Input& e : whole)
    if (e.type == Input::key) QW_FUZZ_CHECK(e.vk >= 0 && e.vk <= 0xFF);
  QW_FUZZ_CHECK(decode(bytes, events, (settings >> 1) + 1) == whole);
  return 0;
}
