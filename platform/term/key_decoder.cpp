#include "platform/term/key_decoder.h"

namespace qw::term {

LegacyKey legacy_key(unsigned char b) {
  switch (b) {
    case 0x00: return {kVkSpace, true};  // Ctrl+Space
    case 0x08: return {kVkBack, false};
    case 0x09: return {kVkTab, false};
    case 0x0A:
    case 0x0D: return {kVkReturn, false};
    case 0x1B: return {kVkEscape, false};
    case 0x20: return {kVkSpace, false};
    case 0x7F: return {kVkBack, false};
  }
  // Ctrl+letter arrives as its control byte. Tab, Enter and Backspace,
  // which share theirs with Ctrl+I, Ctrl+M and Ctrl+H, are those keys.
  if (b >= 0x01 && b <= 0x1A) return {'A' + b - 1, true};
  if (b >= 0x1C && b <= 0x1F) return {kVkNone, true};  // Ctrl+\ ] ^ _
  if (b >= '0' && b <= '9') return {b, false};
  if (b >= 'A' && b <= 'Z') return {b, false};
  if (b >= 'a' && b <= 'z') return {b - 'a' + 'A', false};
  return {kVkNone, false};
}

int kitty_vk(long code) {
  if (code >= 'a' && code <= 'z') return static_cast<int>(code - 'a' + 'A');
  if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) return static_cast<int>(code);
  switch (code) {
    case 8:
    case 127: return kVkBack;
    case 9: return kVkTab;
    case 13:
    case 57414: return kVkReturn;  // and the keypad's Enter
    case 27: return kVkEscape;
    case 32: return kVkSpace;
    case 57441:
    case 57447: return kVkShift;
    case 57442:
    case 57448: return kVkControl;
    case 57443:
    case 57449: return kVkAlt;
  }
  if (code >= 57399 && code <= 57408) return static_cast<int>(kVkNumpad0 + (code - 57399));
  return kVkNone;
}

namespace {

// The functional keys of the CSI 1;mods X and SS3 X forms.
int letter_vk(unsigned char final) {
  switch (final) {
    case 'A': return 0x26;  // up
    case 'B': return 0x28;  // down
    case 'C': return 0x27;  // right
    case 'D': return 0x25;  // left
    case 'H': return 0x24;  // home
    case 'F': return 0x23;  // end
    case 'P': return 0x70;  // F1-F4
    case 'Q': return 0x71;
    case 'R': return 0x72;
    case 'S': return 0x73;
    case 'Z': return kVkTab;  // Shift+Tab
  }
  return -1;  // not a key
}

// The keys of the CSI number;mods ~ form.
int tilde_vk(long n) {
  switch (n) {
    case 1:
    case 7: return 0x24;  // home
    case 2: return 0x2D;  // insert
    case 3: return 0x2E;  // delete
    case 4:
    case 8: return 0x23;  // end
    case 5: return 0x21;  // page up
    case 6: return 0x22;  // page down
  }
  if (n >= 11 && n <= 15) return static_cast<int>(0x70 + (n - 11));  // F1-F5
  if (n >= 17 && n <= 21) return static_cast<int>(0x75 + (n - 17));  // F6-F10
  if (n >= 23 && n <= 24) return static_cast<int>(0x7A + (n - 23));  // F11-F12
  return kVkNone;
}

// The numbers of a CSI's parameters: fields split by ";", sub-fields by
// ":"; -1 where one is empty or missing. (The kitty protocol's third field
// is the key's text, one code point per sub-field; a Windows key record has
// six fields.)
constexpr int kFields = 6;
constexpr int kSubs = 4;
struct Params {
  long v[kFields][kSubs];
  int fields = 0;
  Params() {
    for (auto& f : v)
      for (long& x : f) x = -1;
  }
};

Params parse(const char* p, int n) {
  Params out;
  int f = 0, s = 0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    char ch = p[i];
    if (ch == ';') {
      ++f;
      s = 0;
    } else if (ch == ':') {
      ++s;
    } else if (ch >= '0' && ch <= '9' && f < kFields && s < kSubs) {
      long& x = out.v[f][s];
      if (x < 0) x = 0;
      if (x < 10000000) x = x * 10 + (ch - '0');
      any = true;
    }
  }
  out.fields = any || n > 0 ? f + 1 : 0;
  return out;
}

// The bytes that introduce a string: OSC ], DCS P, APC _, PM ^, SOS X.
bool string_introducer(unsigned char b) { return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X'; }

// Windows' control-key state bits (a key record's fifth field).
constexpr long kRightAlt = 0x01, kLeftAlt = 0x02, kRightCtrl = 0x04, kLeftCtrl = 0x08;

}  // namespace

void KeyDecoder::key(int vk, bool ctrl, Input::Event ev, bool exact, std::vector<Input>& out) const {
  Input in;
  in.type = Input::key;
  in.event = ev;
  in.vk = vk;
  in.ctrl = ctrl;
  in.exact = exact;
  out.push_back(in);
}

void KeyDecoder::text(const char* bytes, std::size_t n, std::vector<Input>& out) const {
  if (!text_ || n == 0 || n > 4) return;
  Input in;
  in.type = Input::text;
  for (std::size_t i = 0; i < n; ++i) in.chars[i] = bytes[i];
  in.text_size = static_cast<unsigned char>(n);
  out.push_back(in);
}

void KeyDecoder::code_point_text(long cp, std::vector<Input>& out) const {
  // Not a character: controls, surrogates, the protocol's private-use key
  // codes (57344-63743), past Unicode.
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || (cp >= 0xD800 && cp <= 0xDFFF) ||
      (cp >= 0xE000 && cp <= 0xF8FF) || cp > 0x10FFFF)
    return;
  char b[4];
  std::size_t n;
  if (cp < 0x80) {
    b[0] = static_cast<char>(cp);
    n = 1;
  } else if (gbk_) {
    return;  // no GBK without the platform's tables
  } else if (cp < 0x800) {
    b[0] = static_cast<char>(0xC0 | (cp >> 6));
    b[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = static_cast<char>(0xE0 | (cp >> 12));
    b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    b[0] = static_cast<char>(0xF0 | (cp >> 18));
    b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  text(b, n, out);
}

void KeyDecoder::feed(std::string_view bytes, std::vector<Input>& out) {
  for (char ch : bytes) {
    unsigned char b = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::ground:
        ground(b, out);
        break;
      case State::esc:
        escape(b, out);
        break;
      case State::csi:
        if (b >= 0x30 && b <= 0x3F) {
          if (nparams_ == 0 && marker_ == 0 && b >= 0x3C)
            marker_ = static_cast<char>(b);
          else if (nparams_ < kMaxParams)
            params_[nparams_++] = static_cast<char>(b);
          else
            state_ = State::skip;  // too long to be anything we asked for
        } else if (b >= 0x20 && b <= 0x2F) {
          inter_ = inter_ == 0 ? static_cast<char>(b) : 1;
        } else if (b >= 0x40 && b <= 0x7E) {
          state_ = State::ground;
          dispatch(b, out);
        } else if (b == 0x1B) {
          state_ = State::esc;  // a broken sequence; a new one begins
        } else {
          state_ = State::ground;  // broken: the byte stands for itself
          ground(b, out);
        }
        break;
      case State::ss3:
        state_ = State::ground;
        if (b >= 0x40 && b <= 0x7E) {
          int vk = letter_vk(b);
          if (b >= 'p' && b <= 'y') vk = kVkNumpad0 + (b - 'p');  // keypad digits
          if (b == 'M') vk = kVkReturn;                          // keypad Enter
          key(vk < 0 ? kVkNone : vk, false, Input::press, false, out);
        } else {
          ground(b, out);
        }
        break;
      case State::utf8:
        if (b >= 0x80 && b <= 0xBF) {
          pending_[npending_++] = static_cast<char>(b);
          if (--utf8_left_ > 0) break;
          state_ = State::ground;
          {
            // One key, and its character as text, unless it is none: an
            // overlong form, a C1 control, a surrogate, past Unicode. (The
            // text drops what a kitty text field may not type either: the
            // private-use area.)
            const auto* p = reinterpret_cast<const unsigned char*>(pending_);
            long cp = p[0] & (0x7F >> npending_);
            for (int k = 1; k < npending_; ++k) cp = cp << 6 | (p[k] & 0x3F);
            const long least = npending_ == 2 ? 0x80 : npending_ == 3 ? 0x800 : 0x10000;
            if (cp < least || cp < 0xA0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) break;
            // A typed character that is not ASCII (an input method): one
            // key the game has no code for.
            key(kVkNone, false, Input::press, false, out);
            code_point_text(cp, out);
          }
          break;
        }
        state_ = State::ground;  // cut short: the character is dropped
        ground(b, out);
        break;
      case State::gbk_trail:
        state_ = State::ground;
        if (b >= 0x40 && b <= 0xFE && b != 0x7F) {
          pending_[1] = static_cast<char>(b);
          key(kVkNone, false, Input::press, false, out);
          text(pending_, 2, out);
        } else {
          ground(b, out);
        }
        break;
      case State::skip:
        if (b >= 0x20 && b <= 0x3F) break;
        state_ = State::ground;
        if (!(b >= 0x40 && b <= 0x7E)) ground(b, out);
        break;
      case State::string:
        in_string(b, out);
        break;
      case State::string_esc:
        if (b == '\\') {
          state_ = State::ground;  // ST: the string is over
        } else if (b == 0x1B) {
          state_ = State::esc;  // cut short; a new sequence begins
        } else {
          state_ = State::esc;  // cut short by another sequence
          escape(b, out);
        }
        break;
      case State::mouse:
        in_mouse(b, out);
        break;
    }
  }
}

void KeyDecoder::escape(unsigned char b, std::vector<Input>& out) {
  if (b == '[') {
    begin_csi(false);
  } else if (b == 'O') {
    state_ = State::ss3;
  } else if (string_introducer(b)) {
    begin_string(false);
  } else if (b == 0x1B) {
    key(kVkEscape, false, Input::press, false, out);  // Escape, and a new ESC
  } else if (b < 0x80) {
    // Alt+key: the key; Alt+Ctrl+key: the Ctrl+key.
    state_ = State::ground;
    ground(b, out);
  } else {
    key(kVkEscape, false, Input::press, false, out);
    state_ = State::ground;
    ground(b, out);
  }
}

void KeyDecoder::begin_csi(bool c1) {
  state_ = State::csi;
  csi_c1_ = c1;
  marker_ = 0;
  nparams_ = 0;
  inter_ = 0;
}

void KeyDecoder::begin_string(bool c1) {
  state_ = State::string;
  string_len_ = 0;
  string_c1_ = c1;
}

void KeyDecoder::in_string(unsigned char b, std::vector<Input>& out) {
  // BEL ends an OSC (and, as xterm takes it, any string); CAN and SUB
  // cancel it; an 8-bit ST ends a string begun by an 8-bit introducer.
  if (b == 0x07 || b == 0x18 || b == 0x1A || (string_c1_ && b == 0x9C)) {
    state_ = State::ground;
  } else if (b == 0x1B) {
    state_ = State::string_esc;
  } else if (++string_len_ > kMaxStringBytes) {
    state_ = State::ground;  // no end in sight: read afresh from here
    ground(b, out);
  }
}

void KeyDecoder::in_mouse(unsigned char b, std::vector<Input>& out) {
  // Three bytes (button, column, row), each 32 + its value; with mode
  // 1005 a value past 95 is a two-byte UTF-8 character.
  if (mouse_trail_) {
    mouse_trail_ = false;
    if (b >= 0x80 && b <= 0xBF) {
      if (mouse_left_ == 0) state_ = State::ground;
      return;
    }
  }
  if (mouse_left_ == 0 || b < 0x20) {
    state_ = State::ground;  // over, or cut short: the byte stands for itself
    ground(b, out);
    return;
  }
  --mouse_left_;
  mouse_trail_ = !gbk_ && b >= 0xC2 && b <= 0xDF;
  if (mouse_left_ == 0 && !mouse_trail_) state_ = State::ground;
}

void KeyDecoder::ground(unsigned char b, std::vector<Input>& out) {
  if (b == 0x1B) {
    state_ = State::esc;
    return;
  }
  if (b >= 0x80) {
    pending_[0] = static_cast<char>(b);
    npending_ = 1;
    if (gbk_) {
      if (b >= 0x81 && b <= 0xFE) state_ = State::gbk_trail;  // else no character
      return;
    }
    // On a UTF-8 terminal no character begins with 0x80-0xBF: those bytes
    // are the 8-bit forms of the C1 controls (a terminal left in 8-bit mode
    // by another program), or stray.
    switch (b) {
      case 0x8F: state_ = State::ss3; return;
      case 0x9B: begin_csi(true); return;
      case 0x90: case 0x98: case 0x9D: case 0x9E: case 0x9F: begin_string(true); return;
    }
    int more = b >= 0xC2 && b <= 0xDF ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    if (more > 0) {
      state_ = State::utf8;
      utf8_left_ = more;
    }
    return;
  }
  LegacyKey k = legacy_key(b);
  key(k.vk, k.ctrl, Input::press, false, out);
  if (b >= 0x20 && b < 0x7F) {
    char ch = static_cast<char>(b);
    text(&ch, 1, out);
  }
}

void KeyDecoder::win32_record(const std::array<long, kRecordFields>& f, std::vector<Input>& out) {
  const long vk = f[0], uc = f[2] < 0 ? 0 : f[2], cs = f[4] < 0 ? 0 : f[4];
  const bool down = f[3] > 0;  // (missing: up)
  const bool ctrl = (cs & (kLeftCtrl | kRightCtrl)) != 0, alt = (cs & (kLeftAlt | kRightAlt)) != 0;
  const bool high = uc >= 0xD800 && uc <= 0xDBFF;
  // A character from no key (an input method, a paste) comes as records of
  // key 0, one per UTF-16 unit: its first half is no key of its own.
  if (!(high && vk <= 0)) key(vk >= 1 && vk <= 0xFF ? static_cast<int>(vk) : kVkNone, ctrl,
                              down ? Input::press : Input::release, true, out);
  if (!down) return;
  if (high) {
    high_surrogate_ = uc;
    return;
  }
  long cp = uc;
  if (uc >= 0xDC00 && uc <= 0xDFFF) {
    if (high_surrogate_ == 0) return;
    cp = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (uc - 0xDC00);
  }
  high_surrogate_ = 0;
  // What the key types, as Windows has it (Shift and the layout applied),
  // unless Ctrl or Alt is down alone; both are AltGr, which types.
  if (ctrl == alt) code_point_text(cp, out);
}

void KeyDecoder::dispatch(unsigned char final, std::vector<Input>& out) {
  Params p = parse(params_, nparams_);
  if (marker_ == '?') {
    if (inter_ == '$' && final == 'y') {  // DECRQM's answer: CSI ? mode ; state $ y
      if (p.v[0][0] < 0) return;
      Input in;
      in.type = Input::mode_state;
      in.mode = static_cast<int>(p.v[0][0] > 100000 ? 0 : p.v[0][0]);
      in.flags = p.v[1][0] < 0 || p.v[1][0] > kModeAlwaysReset ? kModeUnknown : static_cast<int>(p.v[1][0]);
      out.push_back(in);
      return;
    }
    if (inter_) return;
    if (final == 'u') {
      Input in;
      in.type = Input::kitty_flags;
      in.flags = p.v[0][0] < 0 ? 0 : static_cast<int>(p.v[0][0]);
      out.push_back(in);
    } else if (final == 'c') {
      Input in;
      in.type = Input::device_attributes;
      out.push_back(in);
    }
    return;
  }
  // SGR mouse reports (CSI < ... M/m) and the like: not asked for.
  if (marker_ != 0 || inter_) return;
  if ((final == 'I' || final == 'O') && nparams_ == 0) {
    Input in;
    in.type = final == 'I' ? Input::focus_in : Input::focus_out;
    out.push_back(in);
    return;
  }
  if (final == 'M') {
    // An X10 mouse report: its three bytes follow. (With parameters, the
    // urxvt form, it is over.)
    if (nparams_ == 0) {
      state_ = State::mouse;
      mouse_left_ = 3;
      mouse_trail_ = false;
    }
    return;
  }
  if (final == '_') {  // a Windows key record
    if (!win32_) return;
    static_assert(kRecordFields <= kFields, "a record's fields are parsed");
    std::array<long, kRecordFields> f;
    for (std::size_t k = 0; k < f.size(); ++k) f[k] = p.v[k][0];
    win32_record(f, out);
    return;
  }
  // A cursor position report (CSI row ; column R) is no F3: that key has no
  // row but 1 and at most the modifiers 2-16 (1 + Shift, Alt, Ctrl, Super).
  if (final == 'R' && (p.v[0][0] > 1 || p.v[1][0] > 16)) return;
  // The modifiers field: 1 + the modifier bits (ctrl 4), and the event.
  long mods = p.v[1][0] < 1 ? 1 : p.v[1][0];
  long ev = p.v[1][1] < 0 ? 1 : p.v[1][1];
  if (ev < 1 || ev > 3) return;
  Input::Event event = ev == 1 ? Input::press : ev == 2 ? Input::repeat : Input::release;
  bool ctrl = ((mods - 1) & 4) != 0;
  int vk;
  if (final == 'u') {
    if (p.v[0][0] < 0) return;
    vk = kitty_vk(p.v[0][0]);
    key(vk, ctrl, event, event_types_, out);
    // The text the key types: the protocol's text field where the terminal
    // reports it, else the key's own character when no modifier but Shift
    // (on a letter), Caps Lock or Num Lock changes it.
    if (event == Input::release || ((mods - 1) & ~(1 | 64 | 128)) != 0) return;
    if (p.fields >= 3 && p.v[2][0] >= 0) {
      for (int k = 0; k < kSubs && p.v[2][k] >= 0; ++k) code_point_text(p.v[2][k], out);
      return;
    }
    long cp = p.v[0][0];
    bool upper = (((mods - 1) & 1) != 0) != (((mods - 1) & 64) != 0);
    if (cp >= 'a' && cp <= 'z') {
      code_point_text(upper ? cp - 'a' + 'A' : cp, out);
    } else if (((mods - 1) & 1) == 0) {
      code_point_text(cp, out);  // shifted, another key's character: unknown here
    }
    return;
  } else if (final == '~') {
    if (p.v[0][0] < 0) return;
    vk = tilde_vk(p.v[0][0]);
  } else {
    vk = letter_vk(final);
    if (vk < 0) return;  // a sequence that is not a key
  }
  key(vk, ctrl, event, event_types_, out);
}

Ms KeyDecoder::wait_ms() const {
  bool under_way = false;
  switch (state_) {
    case State::csi: under_way = csi_c1_ || nparams_ > 0 || marker_ != 0 || inter_ != 0; break;
    case State::string: under_way = string_c1_ || string_len_ > 0; break;
    case State::string_esc:  // (an ST in two pieces)
    case State::skip:
    case State::mouse: under_way = true; break;
    default: break;
  }
  const Ms ms = under_way ? kSplitMs : kEscMs;
  return ms < least_wait_ ? least_wait_ : ms;
}

bool KeyDecoder::expire(Ms t, std::vector<Input>& out) {
  if (!pending() || t < deadline()) return false;
  flush(out);
  return true;
}

void KeyDecoder::feed(Ms t, std::string_view bytes, std::vector<Input>& out) {
  expire(t, out);
  feed(bytes, out);
  last_ = t;
}

void KeyDecoder::flush(std::vector<Input>& out) {
  if (state_ == State::esc) key(kVkEscape, false, Input::press, false, out);
  state_ = State::ground;  // anything else unfinished is dropped, a string too
  mouse_trail_ = false;
}

}  // namespace qw::term
