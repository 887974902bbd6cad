#include "platform/term/sgr.h"

namespace qw::term {

namespace {

// Windows colour bits (blue 1, green 2, red 4) to the ANSI colour number.
constexpr char kAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// The SGR parameter of a foreground and of a backdrop (0-15). With the
// terminal's own colours (`theirs`), a foreground of 7 and a backdrop of 0
// are the terminal's defaults; otherwise they are grey and black, as on the
// console.
void fg_param(Seq& s, int fg, bool theirs) {
  if (fg == 7 && theirs) {
    s.put('3');
    s.put('9');
    return;
  }
  s.put(fg & 8 ? '9' : '3');
  s.put(kAnsi[fg & 7]);
}
void bg_param(Seq& s, int bg, bool theirs) {
  if (bg == 0 && theirs) {
    s.put('4');
    s.put('9');
    return;
  }
  if (bg & 8) s.put('1'), s.put('0');
  else s.put('4');
  s.put(kAnsi[bg & 7]);
}

// From the plain state: "0", then what is not the terminal's default (all
// of it with the console's colours).
Seq from_plain(int attr, bool theirs) {
  int fg = attr & 0x0F, bg = attr >> 4;
  Seq s;
  s.put('\x1b');
  s.put('[');
  s.put('0');
  if (fg != 7 || !theirs) s.put(';'), fg_param(s, fg, theirs);
  if (bg != 0 || !theirs) s.put(';'), bg_param(s, bg, theirs);
  s.put('m');
  return s;
}

}  // namespace

void Seq::num(int v) {
  char d[8];
  int k = 0;
  do d[k++] = static_cast<char>('0' + v % 10);
  while ((v /= 10) > 0);
  while (k > 0) put(d[--k]);
}

void Seq::csi(int v, char final) {
  put('\x1b');
  put('[');
  if (v != 1) num(v);
  put(final);
}

std::string sgr(int attr, Colours colours) {
  attr &= 0xFF;
  bool theirs = colours == Colours::terminal;
  return attr == 7 && theirs ? std::string("\x1b[0m") : std::string(from_plain(attr, theirs).view());
}

Seq sgr_change(int from, int to, Colours colours) {
  bool theirs = colours == Colours::terminal;
  Seq full;
  if (to == 7 && theirs) {
    full.csi(1, 'm');
  } else {
    full = from_plain(to, theirs);
  }
  if (from < 0) return full;
  Seq step;
  step.put('\x1b');
  step.put('[');
  bool fg = (from & 0x0F) != (to & 0x0F);
  if (fg) fg_param(step, to & 0x0F, theirs);
  if ((from >> 4) != (to >> 4)) {
    if (fg) step.put(';');
    bg_param(step, to >> 4, theirs);
  }
  step.put('m');
  return step.n < full.n ? step : full;
}

}  // namespace qw::term
