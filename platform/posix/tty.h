// The terminal's modes, in one place.
//
// take() saves the modes the shell left and arranges that restore() runs on
// every way out of the program: a normal end, quit(), exit(), the signals
// that end a program (SIGTERM, SIGHUP when the window closes, SIGINT,
// SIGQUIT: restore, then die of the same signal) and the crash signals
// (restore as far as a signal handler can, then crash as before). The
// console switches between two modes:
//
//   raw()   while playing: no echo, no line editing, no signals from keys,
//           no flow control, so Ctrl+C, Ctrl+Z, Ctrl+S... arrive as bytes;
//   line()  while a typed line is read: line editing and echo as the shell
//           has them, Ctrl+C as the interrupt (it wakes interrupt_fd()), but
//           Ctrl+Z and Ctrl+D typed by habit (the gun keys) neither suspend
//           the game nor end its input.
#pragma once

#include <string_view>

namespace qw::term::tty {

// Takes over the terminal on `in` (a tty) writing to `out`; false when its
// modes cannot be read. `utf8`: typed text is UTF-8 (for line editing).
bool take(int in, int out, bool utf8);

// The bytes that undo what the console set up on the screen (the alternate
// screen, kitty keyboard flags, hidden cursor...); restore() writes them.
void set_leave(std::string_view bytes);

void raw();
void line();

// Puts the terminal back as it was found; later calls do nothing.
void restore();

// Readable after Ctrl+C in line mode (see line()); read_interrupt() empties it.
int interrupt_fd();
void read_interrupt();

// Whether the terminal changed size since the last call.
bool resized();

}  // namespace qw::term::tty
