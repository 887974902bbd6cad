// The bytes a terminal sends, as key events.
//
// A pure state machine: fed whatever read() returned, it appends what the
// bytes mean. It understands the legacy encodings (text, control bytes,
// CSI and SS3 sequences for the other keys), the kitty keyboard protocol
// (CSI code ; mods : event u, with press, repeat and release), the Windows
// key records of win32-input-mode (CSI Vk ; Sc ; Uc ; Kd ; Cs ; Rc _, down
// and up), plus the answers to the queries the console sends. A sequence
// split across reads is completed by the next feed; anything it does not
// understand is dropped at its end, so garbage never sticks.
//
// Bytes that are not keys are consumed whole and give nothing: the strings
// (OSC ESC ], DCS ESC P, APC ESC _, PM ESC ^, SOS ESC X, to their BEL or
// ST; on a UTF-8 terminal their 8-bit C1 forms too), mouse reports (X10
// CSI M and its three bytes, SGR CSI < ... M/m, urxvt CSI ... M), cursor
// position reports, answers nobody here asked for, and bytes that are no
// character. A string ends at its terminator, at CAN or SUB, at an ESC that
// begins another sequence (so the keys of an exact protocol, which all begin
// with ESC, are never taken into a string), at flush(), or past
// kMaxStringBytes: one that has not ended by then is taken for garbage that
// never ends, and what follows is read afresh. (Alt+] Alt+_ Alt+^ and
// Alt+Shift+P / X, which a legacy terminal sends as those introducers, are
// no keys either.)
//
// Bytes come in pieces (a slow link, ssh): a sequence waits for its rest,
// from its last byte, wait_ms() at most. A lone ESC waits kEscMs and is then
// the Escape key; an ESC and an introducer with nothing after them (ESC [,
// ESC ], which a legacy terminal's Alt+[ and Alt+] send too) kEscMs and are
// then nothing; a sequence or string under way (a byte after its
// introducer, or an 8-bit introducer) waits kSplitMs, so an answer split in
// transit is one answer and never keys (docs/terminal.md, "Answers split in
// transit").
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

using Ms = long long;

struct Input {
  enum Type { key, kitty_flags, device_attributes, focus_in, focus_out, text, mode_state };
  enum Event { press, repeat, release };
  Type type = key;
  Event event = press;
  int vk = kVkNone;
  bool ctrl = false;   // Ctrl was down with the key
  bool exact = false;  // its release will be reported (kitty event types)
  int flags = 0;       // kitty_flags: the flags in force; mode_state: DECRQM's answer (kMode*)
  int mode = 0;        // mode_state: the private mode it is about (9001: win32-input-mode)
  // text: one character's bytes, in the terminal's encoding (UTF-8, or GBK
  // on a GBK terminal); text_size of them are used.
  std::array<char, 4> chars{};
  unsigned char text_size = 0;

  std::string_view typed() const { return std::string_view(chars.data(), text_size); }
  friend bool operator==(const Input&, const Input&) = default;
};

// DECRQM's answers about a mode (CSI ? mode ; state $ y).
constexpr int kModeUnknown = 0, kModeSet = 1, kModeReset = 2, kModeAlwaysSet = 3, kModeAlwaysReset = 4;
constexpr int kWin32InputMode = 9001;

class KeyDecoder {
 public:
  // Longest payload of a string (OSC, DCS, APC, PM, SOS) taken whole; see
  // above. Far more than any answer a terminal gives (colours, titles,
  // capabilities), a clipboard of some 750 KB too.
  static constexpr long kMaxStringBytes = 1L << 20;
  // How long a lone ESC (or ESC and an introducer alone) waits for more.
  static constexpr Ms kEscMs = 50;
  // How long a sequence under way waits for its rest: well over the gaps
  // a slow link puts inside one answer.
  static constexpr Ms kSplitMs = 1500;

  // Whether win32-input-mode is on: then the Windows key records are keys,
  // exact (their key-up comes); else they are answers nobody asked for and
  // give nothing. Set by the terminal console as it sets the mode (before
  // the bytes that set it go out, since records may follow at once), reset
  // if the terminal then says the mode did not take.
  void set_win32(bool on) { win32_ = on; }

  // Whether the terminal reports key releases (kitty flag 2 in force): then
  // the keys of its CSI u and CSI 1;mods forms are exact.
  void set_event_types(bool on) { event_types_ = on; }

  // Whether typed characters are reported as text inputs too, and whether
  // the terminal's text is GBK (else UTF-8). On a GBK terminal a kitty key
  // event or a Windows key record gives text only for ASCII characters.
  void set_text(bool on, bool gbk = false) {
    text_ = on;
    gbk_ = gbk;
  }

  // Decodes the bytes, appending what they mean to `out`.
  void feed(std::string_view bytes, std::vector<Input>& out);

  // Whether a sequence has begun and not ended.
  bool pending() const { return state_ != State::ground; }

  // No byte has come for a while: a lone ESC was the Escape key, an
  // unfinished sequence (a string, a mouse report too) is dropped.
  void flush(std::vector<Input>& out);

  // The same on a clock (milliseconds on any steady one, never going back):
  // what has waited its time out by t is flushed first, then the bytes are
  // decoded, arrived at t.
  void feed(Ms t, std::string_view bytes, std::vector<Input>& out);
  // Flushes what is pending if it has waited its time out by t; whether it
  // did. The backend calls it when deadline() has come and nothing did.
  bool expire(Ms t, std::vector<Input>& out);
  // When what is pending has waited its time out (while pending()).
  Ms deadline() const { return last_ + wait_ms(); }
  // How long what is pending waits from its last byte (see above), at
  // least the floor set below.
  Ms wait_ms() const;
  // A floor for wait_ms(): the terminal console's start-up, whose answers
  // may come slowly, lone ESC and all. 0 for none.
  void set_least_wait(Ms ms) { least_wait_ = ms; }

 private:
  enum class State { ground, esc, csi, ss3, utf8, gbk_trail, skip, string, string_esc, mouse };
  void ground(unsigned char b, std::vector<Input>& out);
  void escape(unsigned char b, std::vector<Input>& out);
  void begin_csi(bool c1);
  void begin_string(bool c1);
  void in_string(unsigned char b, std::vector<Input>& out);
  void in_mouse(unsigned char b, std::vector<Input>& out);
  void dispatch(unsigned char final, std::vector<Input>& out);
  // The fields of a Windows key record: Vk, Sc, Uc, Kd, Cs, Rc.
  static constexpr int kRecordFields = 6;
  void win32_record(const std::array<long, kRecordFields>& fields, std::vector<Input>& out);
  void key(int vk, bool ctrl, Input::Event ev, bool exact, std::vector<Input>& out) const;
  void text(const char* bytes, std::size_t n, std::vector<Input>& out) const;
  void code_point_text(long cp, std::vector<Input>& out) const;

  static constexpr int kMaxParams = 48;  // longer sequences are skipped
  State state_ = State::ground;
  bool event_types_ = false, win32_ = false;
  bool text_ = false, gbk_ = false;
  char marker_ = 0;  // a CSI's private marker: < = > ?
  char params_[kMaxParams];
  int nparams_ = 0;
  char inter_ = 0;  // the CSI's intermediate byte (several: 1), 0 for none
  bool csi_c1_ = false;  // the CSI began with the 8-bit introducer
  Ms last_ = 0;          // when the last bytes came (the clocked feed)
  Ms least_wait_ = 0;
  long string_len_ = 0;     // the string's payload so far
  bool string_c1_ = false;  // begun by an 8-bit introducer: 0x9C ends it too
  int mouse_left_ = 0;      // an X10 mouse report's bytes still to come
  bool mouse_trail_ = false;  // ... the second byte of a UTF-8 coordinate (mode 1005) first
  long high_surrogate_ = 0;   // a win32 record's first half of a character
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
