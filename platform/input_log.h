// The raw input as it reaches a backend, for the replay that records it
// (platform/replay/recorder.h): every key down, repeat and up, typed character,
// focus change and new screen size, in the order they come.
//
// Only for reading: a replay plays back from the answers the game got
// (docs/replays.md), never from these. A backend tells each input once, as
// it arrives, and knows nothing of who listens: the terminal and the page
// in TermConsole::input() and resize() (platform/term/term_console.cpp),
// the Windows console where it hands a key event to the key timeline
// (platform/windows/console_win.cpp). Without a listener a tell costs a
// test of one pointer.
#pragma once

#include <string_view>

namespace qw {

struct RawInput {
  enum Type { down, repeat, up, typed, focus_in, focus_out, resize };
  Type type = down;
  int vk = 0;          // down, repeat, up: the virtual-key code
  bool ctrl = false;   // down, repeat, up: Ctrl was held with it
  bool exact = false;  // down, repeat: its release will be told too
  std::string_view text;  // typed: one character's bytes
  bool utf8 = false;      // typed: in UTF-8 (else GBK)
  int rows = 0, cols = 0;  // resize: the screen's new size in cells

  // A key's input (down, repeat, up).
  static RawInput key(Type type, int vk, bool ctrl, bool exact) {
    RawInput r;
    r.type = type;
    r.vk = vk;
    r.ctrl = ctrl;
    r.exact = exact;
    return r;
  }
};

// Who listens: the recorder of a replay, while it records.
class InputLog {
 public:
  virtual void raw(const RawInput& in) = 0;

 protected:
  ~InputLog() = default;
};

// Sets the one listener (nullptr: none). Called by the recorder when it
// begins and ends; single-threaded like the console.
void set_input_log(InputLog* log);

// Tells the listener, if there is one. Called by the backends above.
void log_input(const RawInput& in);

}  // namespace qw
