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
// is taken again (modes, the screen set up by set_screen()) and continued()
// tells the console to draw the whole screen anew.
//
// The game has one mode, raw(): no echo, no line editing, no signals from
// keys, no flow control, no output processing, so Ctrl+C, Ctrl+Z, Ctrl+S...
// arrive as bytes. Typed lines are edited by the console itself, in raw mode
// too (platform/term/line_editor.h).
#pragma once

#include <string>

namespace qw::term::tty {

// Takes over the terminal on `in` (a tty) writing to `out`; false when its
// modes cannot be read. Called once, by the terminal console as it opens.
bool take(int in, int out);

// What the console sets up on the terminal beyond its modes: the alternate
// screen, and on it the keyboard's reports.
struct Screen {
  enum Keys { legacy, kitty, win32 };
  Keys keys = legacy;  // kitty: the keyboard flags 27 pushed; win32: win32-input-mode set
  bool focus = false;  // focus reports on
};

// The bytes that set up the keys of `s`, on the alternate screen (kitty
// keeps a flags stack per screen: they are pushed once it is entered).
std::string keys_on(const Screen& s);
// The bytes that undo keys_on(s), in the reverse order.
std::string keys_off(const Screen& s);
// The alternate screen entered, then keys_on(s).
std::string enter_bytes(const Screen& s);
// What undoes enter_bytes(s) and whatever a frame left (synchronized
// update, colours, hidden cursor), in the reverse order: the keys first
// (keys_off), then the alternate screen left.
std::string leave_bytes(const Screen& s);

// What restore() writes (leave_bytes), on every way out and at a
// job-control stop, and what a continue after the stop writes (enter_bytes).
// Set before the bytes that set `s` up go out, so that a signal between
// undoes them too.
void set_screen(const Screen& s);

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
