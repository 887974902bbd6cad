// The console primitives every screen and level draws and reads through.
//
// They keep no state of their own; the only state they touch is the
// console's current attribute. The console "handle" is the Console itself.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"
#include "shell/lang.h"

namespace qw {

// Sets attribute 7 (plain), the resting colour.
void colorclear(Console& h);

// Waits for one key press without echo and consumes it.
void pause();

// Sleeps 1000 x seconds milliseconds, truncated toward zero.
void wait(double seconds);

// Clears the screen, cursor top left.
void cls();

// The "not built yet" message box, owned by the console window `w`.
void qd(Console& w);

// Whether a single key is held at this moment (virtual-key code).
bool key(int vk);

// Ctrl-letter chords: true while Ctrl and the letter are both held. Ctrl is
// tested first, the letter only when Ctrl is down.
bool Ctrl_E();
bool exit();  // Ctrl+Z: cuts a story short, leaves a level, opens the notices
bool GUN_W();
bool GUN_A();
bool GUN_S();
bool GUN_D();

// The typewriter: types `text` in attribute 13, 30 ms per byte; a blank is a
// line break, "*" a two-second stop. Ctrl+Z cuts it short (attribute 7, no
// closing line break); otherwise it ends with attribute 7 and a line break.
void print(std::string text, Console& h);

// Whether text[i] starts the ideographic space (GBK A1 A1) in English: where
// a blank is a line break (the typewriter, a notice page), the English
// catalogue joins words by it, and it shows as one plain blank.
inline bool joins_words(std::string_view text, std::size_t i) {
  return text[i] == '\xA1' && i + 1 < text.size() && text[i + 1] == '\xA1' && language() == Language::en;
}

// The title banner line; leaves attribute 7.
void logo(Console& h);

// Clears a failed console input stream and discards the rest of the line.
void cinclear();

}  // namespace qw
