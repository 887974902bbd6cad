// The terminal's modes, in one place.
//
// take() saves the modes the shell left and arranges that restore() runs on
// every way out of the program: a normal end, quit(), exit(), and every
// signal whose default action ends a program (SIGTERM, SIGHUP when the window
// closes, SIGINT, SIGQUIT, SIGALRM, SIGUSR1... and the crash signals): the
// handler restores, then the program dies of the same signal, as it would
// have without the game's handler. SIGPIPE is ignored: a write to a closed
// pipe fails with EPIPE and the writer handles it.
//
// Job control as in curses programs: SIGTSTP puts the terminal back as it
// was found and stops the game; when it is continued (SIGCONT) the terminal
// is taken again (modes, the screen set up by set_enter()) and continued()
// tells the console to draw the whole screen anew.
//
// The console switches between two modes:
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
// Called once, by the terminal console as it opens.
bool take(int in, int out, bool utf8);

// The bytes that undo what the console set up on the screen (the alternate
// screen, kitty keyboard flags, hidden cursor...); restore() writes them.
void set_leave(std::string_view bytes);

// The bytes that set the screen up again when the game is continued after a
// job-control stop: `screen` always (the alternate screen), then `keys` only
// in raw mode (the kitty keyboard flags, which line mode does without).
void set_enter(std::string_view screen, std::string_view keys);

void raw();
void line();

// Puts the terminal back as it was found; later calls do nothing. Called by
// the console when it closes or quits.
void restore();

// Whether the game was stopped and continued since the last call. The
// terminal has been taken again; what it shows is not what the console drew
// (the shell wrote there, the alternate screen was left), so the console
// draws its whole screen anew. Called by the console whenever it is woken.
bool continued();

// A child process the game is waiting for (the download), 0 for none. When
// the game ends in any way (exit, quit, a fatal signal) the child is killed
// first, so it never outlives the game. Set by the code that starts and
// reaps it.
void set_child(int pid);

// Readable after Ctrl+C in line mode (see line()); read_interrupt() empties it.
int interrupt_fd();
void read_interrupt();

// Whether the terminal changed size since the last call.
bool resized();

}  // namespace qw::term::tty
