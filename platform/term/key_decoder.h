// The bytes a terminal sends, as key events.
//
// A pure state machine: fed whatever read() returned, it appends what the
// bytes mean. It understands the legacy encodings (text, control bytes,
// CSI and SS3 sequences for the other keys) and the kitty keyboard protocol
// (CSI code ; mods : event u, with press, repeat and release), plus the
// answers to the queries the console sends. A sequence split across reads is
// completed by the next feed; anything it does not understand is dropped at
// its end, so garbage never sticks.
//
// With text on (set_text), a key that types a character is followed by a
// text input holding that character, for reading typed lines: printable
// ASCII, a whole UTF-8 (or, on a GBK terminal, GBK) character, and the text
// of a kitty key event. Control bytes, Escape, arrows, function keys,
// releases and keys pressed with Ctrl or Alt type nothing (a legacy
// terminal's Alt+key arrives as ESC and the key and types the key: it cannot
// be told from an Escape quickly followed by the key).
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace qw::term {

struct Input {
  enum Type { key, kitty_flags, device_attributes, focus_in, focus_out, text };
  enum Event { press, repeat, release };
  Type type = key;
  Event event = press;
  int vk = kVkNone;
  bool ctrl = false;   // Ctrl was down with the key
  bool exact = false;  // its release will be reported (kitty event types)
  int flags = 0;       // kitty_flags: the flags in force
  // text: one character's bytes, in the terminal's encoding (UTF-8, or GBK
  // on a GBK terminal); text_size of them are used.
  std::array<char, 4> chars{};
  unsigned char text_size = 0;

  std::string_view typed() const { return std::string_view(chars.data(), text_size); }
  friend bool operator==(const Input&, const Input&) = default;
};

class KeyDecoder {
 public:
  // Whether the terminal reports key releases (kitty flag 2 in force): then
  // the keys of its CSI u and CSI 1;mods forms are exact.
  void set_event_types(bool on) { event_types_ = on; }

  // Whether typed characters are reported as text inputs too, and whether
  // the terminal's text is GBK (else UTF-8). On a GBK terminal a kitty key
  // event gives text only for ASCII characters.
  void set_text(bool on, bool gbk = false) {
    text_ = on;
    gbk_ = gbk;
  }

  // Decodes the bytes, appending what they mean to `out`.
  void feed(std::string_view bytes, std::vector<Input>& out);

  // Whether a sequence has begun and not ended.
  bool pending() const { return state_ != State::ground; }

  // No byte has come for a while: a lone ESC was the Escape key, an
  // unfinished sequence is dropped.
  void flush(std::vector<Input>& out);

 private:
  enum class State { ground, esc, csi, ss3, utf8, gbk_trail, skip };
  void ground(unsigned char b, std::vector<Input>& out);
  void dispatch(unsigned char final, std::vector<Input>& out);
  void key(int vk, bool ctrl, Input::Event ev, bool csi, std::vector<Input>& out) const;
  void text(const char* bytes, std::size_t n, std::vector<Input>& out) const;
  void code_point_text(long cp, std::vector<Input>& out) const;

  static constexpr int kMaxParams = 48;  // longer sequences are skipped
  State state_ = State::ground;
  bool event_types_ = false;
  bool text_ = false, gbk_ = false;
  char marker_ = 0;  // a CSI's private marker: < = > ?
  char params_[kMaxParams];
  int nparams_ = 0;
  bool inter_ = false;  // the CSI had intermediate bytes
  int utf8_left_ = 0;
  char pending_[4] = {};  // the bytes of a multibyte character so far
  int npending_ = 0;
};

// The virtual-key code of a legacy byte and whether it means Ctrl held too.
struct LegacyKey {
  int vk;
  bool ctrl;
};
LegacyKey legacy_key(unsigned char b);

// The virtual-key code of a kitty key code (a Unicode code point or one of
// the protocol's private-use codes).
int kitty_vk(long code);

}  // namespace qw::term
