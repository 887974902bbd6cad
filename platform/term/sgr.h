// Colours as a terminal takes them: the console's attributes as SGR
// sequences, and the control sequences the output builds in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qw::term {

// Whose colours a console attribute's grey (foreground 7) and black
// (backdrop 0) are: the console's, as its attributes name them (the
// default: the game looks as on the console on any theme), or the
// terminal's own default colours (a player's theme).
enum class Colours { console, terminal };

// The SGR sequence that shows text in a console attribute from the
// terminal's plain state: the foreground bits (blue 1, green 2, red 4) as
// one of the eight standard colours, the intensity bit 8 as its bright form,
// the backdrop bits (0x10, 0x20, 0x40, intensity 0x80) as the background.
// With the console's colours attribute 7 is light grey on black
// ("\x1b[0;37;40m"); with the terminal's, its own plain text ("\x1b[0m").
std::string sgr(int attr, Colours colours = Colours::console);

// A control sequence being built or priced: a few bytes in place, no
// allocation (the longest, a row and a column move on the largest screen,
// is 16 bytes; an SGR at most 17).
struct Seq {
  char b[32];
  std::size_t n = 0;
  void put(char ch) { b[n++] = ch; }
  void put(char ch, int times) {
    while (times-- > 0) put(ch);
  }
  void num(int v);
  // CSI n final, a 1 left out.
  void csi(int v, char final);
  std::string_view view() const { return {b, n}; }
};

// The shortest SGR that turns the attribute `from` (-1: not known) into `to`.
Seq sgr_change(int from, int to, Colours colours);

}  // namespace qw::term
