// The held-key timeline driven as the terminal console drives it: what the
// terminal sends goes through the key decoder into presses and releases,
// and the game's waits, key tests and sleeps come in between, on a clock
// that only moves forward.
//
// Input: a script of steps, each one byte of step kind and time step, then
// what that step needs. Properties:
//  - no more than kMaxQueued presses wait for a wait, and no more than
//    2 * kMaxQueued + kMaxRecent are kept, however many come;
//  - take() succeeds exactly when a press waits, and takes exactly one; a
//    press is never taken before it arrived;
//  - on a terminal without key releases, a key is held only within kHeldMs
//    of a press of it (or of a press chorded with it), and a press typed
//    ahead only for a wait (queue()) holds nothing.
#include <array>
#include <vector>

#include "fuzz/fuzz.h"
#include "platform/keys.h"
#include "platform/term/key_decoder.h"
#include "platform/term/key_timeline.h"

using qw::term::Input;
using qw::term::KeyDecoder;
using qw::term::KeyTimeline;
using qw::term::Ms;

namespace {

// When each key was last pressed, chords counted generously: a press within
// kChordMs of the one before joins its chord, and every key of the chord
// counts as pressed then (the timeline may do less, never more).
struct Pressed {
  static constexpr Ms kNever = -1000000;
  std::array<Ms, 256> last;
  std::vector<int> chord;
  Ms chord_at = kNever;
  Pressed() { last.fill(kNever); }

  void press(Ms t, int vk, bool ctrl) {
    if (t - chord_at > KeyTimeline::kChordMs) chord.clear();
    chord.push_back(vk & 0xFF);
    if (ctrl) chord.push_back(qw::kVkControl);
    chord_at = t;
    for (int k : chord) last[static_cast<std::size_t>(k)] = t;
  }
  bool may_hold(Ms t, int vk) const { return t - last[static_cast<std::size_t>(vk & 0xFF)] < KeyTimeline::kHeldMs; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::fuzz::Bytes in(data, size);
  KeyDecoder decoder;
  KeyTimeline keys;
  Pressed pressed;
  bool exact_seen = false;  // a key with releases: held until its release
  std::vector<Input> inputs;
  Ms now = 0;
  auto take = [&] {
    const std::size_t waiting = keys.queued();
    const bool took = keys.take(now);
    QW_FUZZ_CHECK(took == (waiting > 0));
    QW_FUZZ_CHECK(keys.queued() == waiting - (took ? 1 : 0));
    if (took) QW_FUZZ_CHECK(keys.taken_at() <= now);
  };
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
      case 3:  // a wait for a key
        keys.wait_begins(now);
        take();
        break;
      case 4: {  // a key test
        const int vk = in.byte();
        const bool held = keys.held(now, vk);
        if (!exact_seen && held) QW_FUZZ_CHECK(pressed.may_hold(now, vk));
        break;
      }
      case 5:
        keys.sleep_begins(now);
        break;
      case 6: {  // focus lost; a key typed ahead after a line; a line took the presses; a wait returned
        const unsigned what = in.byte();
        if (what % 4 == 0) keys.release_all();
        if (what % 4 == 1) {
          keys.queue(now, (what >> 2) & 0xFF, false);
          QW_FUZZ_CHECK(keys.queued() <= KeyTimeline::kMaxQueued);
        }
        if (what % 4 == 2) {
          keys.drop_queued();
          QW_FUZZ_CHECK(keys.queued() == 0);
        }
        if (what % 4 == 3) keys.chord_ends();
        break;
      }
      default:
        take();
        break;
    }
    for (const Input& e : inputs) {
      if (e.type == Input::focus_out) keys.release_all();
      if (e.type != Input::key) continue;
      if (e.exact) exact_seen = true;
      if (e.event == Input::release) {
        keys.release(now, e.vk);
      } else {
        keys.press(now, e.vk, e.ctrl, e.exact, e.event == Input::repeat);
        if (!e.exact) pressed.press(now, e.vk, e.ctrl);
      }
      QW_FUZZ_CHECK(keys.queued() <= KeyTimeline::kMaxQueued);
      QW_FUZZ_CHECK(keys.stored() <= 2 * KeyTimeline::kMaxQueued + KeyTimeline::kMaxRecent);
    }
    inputs.clear();
  }
  return 0;
}
