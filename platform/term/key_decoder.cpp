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
// is the key's text, one code point per sub-field.)
constexpr int kSubs = 4;
struct Params {
  long v[3][kSubs] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
  int fields = 0;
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
    } else if (ch >= '0' && ch <= '9' && f < 3 && s < kSubs) {
      long& x = out.v[f][s];
      if (x < 0) x = 0;
      if (x < 10000000) x = x * 10 + (ch - '0');
      any = true;
    }
  }
  out.fields = any || n > 0 ? f + 1 : 0;
  return out;
}

}  // namespace

void KeyDecoder::key(int vk, bool ctrl, Input::Event ev, bool csi, std::vector<Input>& out) const {
  Input in;
  in.type = Input::key;
  in.event = ev;
  in.vk = vk;
  in.ctrl = ctrl;
  in.exact = csi && event_types_;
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
        if (b == '[') {
          state_ = State::csi;
          marker_ = 0;
          nparams_ = 0;
          inter_ = false;
        } else if (b == 'O') {
          state_ = State::ss3;
        } else if (b == 0x1B) {
          key(kVkEscape, false, Input::press, false, out);  // Escape, and a new ESC
        } else if (b >= 0x20 && b < 0x7F) {
          state_ = State::ground;  // Alt+key: the key
          ground(b, out);
        } else if (b < 0x20 || b == 0x7F) {
          state_ = State::ground;  // Alt+Ctrl+key: the Ctrl+key
          ground(b, out);
        } else {
          key(kVkEscape, false, Input::press, false, out);
          state_ = State::ground;
          ground(b, out);
        }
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
          inter_ = true;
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
            // Its character as text, unless it is none: an overlong form, or
            // what a kitty text field may not type either (controls,
            // surrogates, the private-use area, past Unicode).
            const auto* p = reinterpret_cast<const unsigned char*>(pending_);
            long cp = p[0] & (0x7F >> npending_);
            for (int k = 1; k < npending_; ++k) cp = cp << 6 | (p[k] & 0x3F);
            const long least = npending_ == 2 ? 0x80 : npending_ == 3 ? 0x800 : 0x10000;
            if (cp >= least) code_point_text(cp, out);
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
    }
  }
}

void KeyDecoder::ground(unsigned char b, std::vector<Input>& out) {
  if (b == 0x1B) {
    state_ = State::esc;
    return;
  }
  if (b >= 0x80) {
    // A typed character that is not ASCII (an input method): one key the
    // game has no code for, however many bytes it takes.
    key(kVkNone, false, Input::press, false, out);
    pending_[0] = static_cast<char>(b);
    npending_ = 1;
    if (gbk_) {
      if (b >= 0x81 && b <= 0xFE) state_ = State::gbk_trail;
      return;
    }
    int more = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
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

void KeyDecoder::dispatch(unsigned char final, std::vector<Input>& out) {
  Params p = parse(params_, nparams_);
  if (marker_ == '?') {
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
  if (marker_ != 0 || inter_) return;  // mouse reports and the like: not asked for
  if ((final == 'I' || final == 'O') && nparams_ == 0) {
    Input in;
    in.type = final == 'I' ? Input::focus_in : Input::focus_out;
    out.push_back(in);
    return;
  }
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
    key(vk, ctrl, event, true, out);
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
  key(vk, ctrl, event, true, out);
}

void KeyDecoder::flush(std::vector<Input>& out) {
  if (state_ == State::esc) key(kVkEscape, false, Input::press, false, out);
  state_ = State::ground;
}

}  // namespace qw::term
