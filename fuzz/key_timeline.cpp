// The held-key timeline driven as the terminal console drives it: what the
// terminal sends goes through the key decoder into presses and releases,
// and the game's waits, key tests and sleeps come in between, on a clock
// that only moves forward.
//
// Input: a script of steps, each one byte of step kind and time step, then
// what that step needs. Properties:
//  - no more than kMaxQueued presses wait for a wait, however many come;
//  - take() succeeds exactly when a press waits, and takes exactly one;
//  - a press is never taken before it arrived.
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/term/key_decoder.h"
#include "platform/term/key_timeline.h"

using qw::term::Input;
using qw::term::KeyDecoder;
using qw::term::KeyTimeline;
using qw::term::Ms;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::fuzz::Bytes in(data, size);
  KeyDecoder decoder;
  KeyTimeline keys;
  std::vector<Input> inputs;
  Ms now = 0;
  while (!in.empty()) {
    const unsigned step = in.byte();
    // The high bits: how far the clock moves first (0 to 155 ms, the span
    // of a held press and a chord both within reach).
    now += (step >> 3) * 5;
    switch (step & 7) {
      case 0:    // what the terminal sent: a length, then the bytes
      case 1: {  // the same, the terminal reporting key releases
        decoder.set_event_types(step & 1);
        decoder.feed(in.take(in.byte() % 16), inputs);
        break;
      }
      case 2:  // no byte for a while
        decoder.flush(inputs);
        break;
      case 3: {
        keys.wait_begins(now);
        const std::size_t waiting = keys.queued();
        const bool took = keys.take(now);
        QW_FUZZ_CHECK(took == (waiting > 0));
        QW_FUZZ_CHECK(keys.queued() == waiting - (took ? 1 : 0));
        if (took) QW_FUZZ_CHECK(keys.taken_at() <= now);
        break;
      }
      case 4:
        keys.held(now, in.byte());
        break;
      case 5:
        keys.sleep_begins(now);
        break;
      case 6:
        keys.release_all();
        break;
      default: {
        const std::size_t waiting = keys.queued();
        if (keys.take(now)) {
          QW_FUZZ_CHECK(keys.queued() == waiting - 1);
          QW_FUZZ_CHECK(keys.taken_at() <= now);
        } else {
          QW_FUZZ_CHECK(waiting == 0);
        }
        break;
      }
    }
    for (const Input& e : inputs) {
      if (e.type == Input::focus_out) keys.release_all();
      if (e.type != Input::key) continue;
      if (e.event == Input::release)
        keys.release(now, e.vk);
      else
        keys.press(now, e.vk, e.ctrl, e.exact, e.event == Input::repeat);
      QW_FUZZ_CHECK(keys.queued() <= KeyTimeline::kMaxQueued);
    }
    inputs.clear();
  }
  return 0;
}
