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
// The game has one mode, raw(): no echo, no line editing, no signals from
// keys, no flow control, no output processing, so Ctrl+C, Ctrl+Z, Ctrl+S...
// arrive as bytes. Typed lines are edited by the console itself, in raw mode
// too (platform/term/line_editor.h).
#pragma once

#include <string_view>

namespace qw::term::tty {

// Takes over the terminal on `in` (a tty) writing to `out`; false when its
// modes cannot be read. Called once, by the terminal console as it opens.
bool take(int in, int out);

// The bytes that undo what the console set up on the screen (the alternate
// screen, kitty keyboard flags or win32-input-mode, focus reports, hidden
// cursor...); restore() writes them, on every way out and at a job-control
// stop.
void set_leave(std::string_view bytes);

// The bytes that set the screen up again when the game is continued after a
// job-control stop: `screen` (the alternate screen), then `keys` (the kitty
// keyboard flags or win32-input-mode, focus reports).
void set_enter(std::string_view screen, std::string_view keys);

// Puts the terminal in the game's mode (see above). Called by the console
// once it has set up the screen.
void raw();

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

// Whether the terminal changed size since the last call.
bool resized();

}  // namespace qw::term::tty
