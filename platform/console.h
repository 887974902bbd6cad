// The game's whole view of the machine.
//
// Everything the game does to the screen, the keyboard, the clock, files it
// hands to other programs and the outside world goes through one Console.
// Backends: the POSIX terminal (platform/posix/terminal.cpp, built from the
// shared pieces in platform/term/), the Windows console
// (platform/windows/console_win.cpp), the web page (platform/web/, on the
// same shared pieces) and the scripted console used by the tests
// (platform/scripted/). No backend knows a screen or a level; no screen or
// level knows a backend.
//
// What every backend shares is written here once: the stream reads
// (read_word, read_int, ...) over the backend's read_line, and the joining
// of GBK text written in pieces (write, set_attr and clear over the
// backend's write_text, apply_attr and clear_screen).
//
// Texts are GBK byte strings, as the game holds them. Attributes are the
// Windows console text attributes: foreground blue 1, green 2, red 4,
// intensity 8; backdrop blue 0x10, green 0x20, red 0x40. Attribute 7 is plain.
//
// Keys are the virtual-key codes of platform/keys.h: '0'..'9' (0x30-0x39),
// 'A'..'Z' (0x41-0x5A) and kVkControl (0x11).
//
// Two ways in. The game reaches the console both through a `Console&` handed
// down from main (every function that draws: colorclear, print, logo, qd, the
// screens and levels, get_coin) and through the process-wide con() (pause,
// wait, cls, key and the Ctrl chords, cinclear). The split follows the
// console API the game was written against: drawing takes the output handle
// it is given, while "pause", "cls", a sleep and GetAsyncKeyState act on the
// process's console whoever calls them, so those primitives take no handle.
// Both lead to the same object: main() passes con() itself down.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"

namespace qw {

namespace replay {
class Relay;
}

// The keys that leave a screen: while the screen waits for room (it must be
// seen whole and the window is too small), they still act and nothing else
// does. A key's code (platform/keys.h), with Ctrl or not; or any key but a
// few (a screen where every other key leaves).
struct Leaves {
  int vk = 0;            // the key that leaves (0: none)
  bool ctrl = false;     // only together with Ctrl
  bool any = false;      // any key leaves but those in `but`
  const char* but = "";  // (with `any`) keys that do not leave

  static constexpr Leaves none() { return {}; }
  static constexpr Leaves key(int vk) { return {vk, false, false, ""}; }
  static constexpr Leaves chord(int letter) { return {letter, true, false, ""}; }
  static constexpr Leaves any_but(const char* keys) { return {0, false, true, keys}; }

  // Whether a press of `key` (`with_ctrl`: Ctrl was down) leaves. Ctrl
  // itself passes where the leaving key is a chord: it is half of it.
  bool by(int key, bool with_ctrl) const;
};

class Console {
 public:
  virtual ~Console() = default;

  // Sets the text attribute for the bytes written after it. Called before
  // every coloured piece of text; stays in force until the next call.
  // A lead byte still held back by write() is dropped when the attribute
  // changes: the game never changes colour in the middle of a character, so
  // it belonged to a character cut short (Ctrl+Z stopping the typewriter
  // between the two bytes), and joined with the next text it would show a
  // character nobody wrote.
  void set_attr(int attr);
  int attr() const { return attr_; }

  // Writes GBK bytes at the cursor; "\n" ends a line. A lead byte (0x81-0xFE)
  // at the end of `gbk` is held back until the next write brings its trail;
  // the backend is handed whole characters only. A lead byte followed by a
  // byte that cannot trail it goes on alone (the backend shows its mark for
  // a bad character) and the text goes on. What is written shows no later
  // than the next wait_key, sleep_ms or read_line.
  void write(std::string_view gbk);

  // Clears the screen and puts the cursor top left (what "cls" does). A held
  // lead byte belonged to the old screen and is dropped. Backends may defer
  // the erasing so that the next screen replaces the old one without a blank
  // frame in between.
  void clear();

  // The screen drawn since the last clear must be seen whole (a maze, the
  // flight, a menu); `leaves`: its keys that leave it. Called by such a
  // screen right after its clear; every clear makes the next screen one
  // that flows again (a notice page, a story, the login: it scrolls as the
  // console's buffer does, its last lines in view). A console whose window
  // can be smaller than a whole screen shows it only when it fits: else one
  // line says the size the screen needs and the window's (screen_fit.h),
  // and the game waits there, its timers stopped, until the window has
  // room; a leaving key pressed meanwhile ends the wait without drawing the
  // screen, so that the game, testing its keys, leaves it; other presses
  // made meanwhile are not the game's. Presses made before the line showed
  // stay the game's. The Windows console scrolls like the original and
  // ignores it.
  virtual void whole(Leaves leaves) { (void)leaves; }

  // Blocks until one key press, consumes it and shows nothing (what
  // "pause>nul" does). Called by every screen and turn once it is drawn;
  // the screen then asks held() which of its keys are still down.
  // Never returns at the end of input: the backend ends the program.
  virtual void wait_key() = 0;

  // Whether the key with this virtual-key code is down at this moment (what
  // the high bit of GetAsyncKeyState says). No edge detection, no queue.
  virtual bool held(int vk) = 0;

  // Sleeps this many milliseconds. Output written so far shows first.
  virtual void sleep_ms(long ms) = 0;

  // The wall clock in whole seconds (what time() gives); the main menu seeds
  // the random generator from it.
  virtual long long time_s() = 0;

  // Shows or hides the text cursor. The login shows it, the main menu hides
  // it once, level 3 shows it while its code is typed.
  virtual void show_cursor(bool visible) = 0;

  // A modal message box with an error icon and one OK button; returns when
  // it is closed. What was on the screen under it shows again afterwards.
  virtual void message_box(std::string_view caption, std::string_view text) = 0;

  // Downloads url into file (silently, with a time limit), replacing it.
  // Returns false when nothing usable arrived; the game treats that like a
  // version file that announces nothing. Never runs a command interpreter.
  virtual bool download(const std::string& url, const std::string& file) = 0;

  // Opens url in the default web browser without waiting for it.
  virtual void open_url(const std::string& url) = 0;

  // The version file at url, in memory: download() into `file`, then the
  // file read back (at most DownloadLimits' bytes). Nothing when nothing
  // usable arrived. Called by the login; a replay's playback answers the
  // recorded bytes and touches no file.
  virtual std::optional<std::string> fetch(const std::string& url, const std::string& file);

  // Replaces the game's file at `path` with `bytes` in one step
  // (replace_file() of platform/files.h); whether it was replaced. Called by
  // the save; a replay's playback writes nothing and answers true.
  virtual bool write_file(const std::string& path, std::string_view bytes);

  // The site the game reaches (docs/shell.md): `configured`, QIWEN_SITE or
  // the build's default, as the shell worked it out. Called by the login's
  // version check and the main menu's G; a replay's playback answers the
  // site of the recording, so the player's own setting plays no part.
  virtual std::string site(std::string configured) { return configured; }

  // Ends the program with this exit status after the console is put back as
  // it was found. `farewell` (GBK) is written where it outlives the game's
  // screen, on the shell's own screen after the alternate screen is left.
  [[noreturn]] virtual void quit(int status, std::string_view farewell) = 0;

  // What a replay's header notes of this console (platform/replay/format.h),
  // asked once by main when a recording begins: how it learns the keys ("exact":
  // presses and releases; "presses": presses only, held keys emulated; ""
  // not known) and the screen's size in cells (0 when not known).
  virtual std::string key_reports() const { return {}; }
  virtual int screen_rows() const { return 0; }
  virtual int screen_cols() const { return 0; }

  // --- Console stream input (line mode with echo) ---------------------------
  // These behave like std::cin on the console: typed lines are kept in a
  // buffer and words and numbers are taken from it; a failed number read
  // leaves the stream failed until clear_error().

  // Reads one word: skips blanks and line breaks, takes everything up to the
  // next blank or line break; the rest of the line stays in the buffer.
  std::string read_word();

  // Reads one whole number like `cin >> int`: skips blanks and line breaks,
  // then an optional sign and digits. Returns nothing (and fails the stream)
  // when no number begins there, or when it does not fit a long long (its
  // digits are taken); a failed stream fails every read.
  std::optional<long long> read_int();

  // Reads one whole number like read_int (blank lines are skipped: an empty
  // Enter keeps the read waiting), but never leaves the stream failed: a
  // line that does not begin with a number, or a number too large, gives
  // nothing. The rest of the number's line is discarded either way, so the
  // next read starts on a fresh line. Level 3's code is read this way.
  std::optional<long long> read_line_int();

  // Discards the buffered input up to and including the next line break
  // (reading a line if the buffer is empty).
  void discard_line();

  // Clears a failed stream.
  void clear_error() { failed_ = false; }
  bool failed() const { return failed_; }

  // The exit status when the player ends the game with Ctrl+C (or Ctrl+Break):
  // what a POSIX shell reports for a program ended by SIGINT, on every
  // platform.
  static constexpr int kInterrupted = 130;

  // Ctrl+C: the player's way to close the game, wherever it is pressed. Ends
  // it cleanly through quit(kInterrupted) with the farewell (the save code).
  // Called by a backend when it reads Ctrl+C.
  [[noreturn]] void interrupt() {
    quit(kInterrupted, farewell());
    std::abort();  // (never reached: the compilers do not carry noreturn through a virtual call)
  }

  // Sets the function that builds the farewell text when the player ends the
  // game from outside the game's own keys (Ctrl+C, the window closed): the
  // main loop installs one that names the current save code.
  // (Virtual for the replay's consoles, which wrap a backend:
  // platform/replay/relay.h.)
  virtual void set_farewell(std::string (*make)()) { farewell_ = make; }
  std::string farewell() const { return farewell_ ? farewell_() : std::string(); }

 protected:
  // --- What each backend implements under write, set_attr and clear -------
  // Called only by Console, in the order the game wrote.

  // Shows GBK text at the cursor. Never ends with a lead byte that waits
  // for its trail; may hold a lone lead byte followed by a byte that cannot
  // trail it, which the backend shows as a bad character.
  virtual void write_text(std::string_view gbk) = 0;

  // The attribute for the text handed over after it (every set_attr, also
  // when the attribute stays the same).
  virtual void apply_attr(int attr) = 0;

  // What clear() does on the screen.
  virtual void clear_screen() = 0;

  // Reads one typed line in line mode with echo, without its line break.
  // Never returns at the end of input: the backend ends the program.
  virtual std::string read_line() = 0;

 private:
  // The replay's consoles pass the game's line reads on to the backend they
  // wrap.
  friend class replay::Relay;
  bool fill();  // makes sure the buffer holds something
  int attr_ = 7;
  int lead_ = -1;  // a lead byte waiting for its trail
  std::string buf_;
  std::size_t pos_ = 0;
  bool failed_ = false;
  std::string (*farewell_)() = nullptr;
};

// The process-wide console. `main` (or a test) installs it before any game
// code runs; pause(), cls() and wait() reach it through here, as the real
// console API is process-wide too.
Console& con();
void install(Console* c);

}  // namespace qw
