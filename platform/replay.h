// Replays: a game recorded as it is played, and played back exactly.
//
// The game's course depends only on what the console answers it: when a
// wait for a key ends, which key tests find their key held, the typed lines,
// the clock's seconds (the main menu seeds the random generator from them),
// the message box being closed, and the download's answer. A replay is those
// answers with their times on the game's clock (milliseconds since the
// recording began), plus a digest of what the game drew at every frame, so a
// playback that drew anything else is caught at the first frame it differs.
//
// One piece for every backend. The recorder and the player are consoles
// that wrap the backend's own: everything the game draws goes through to it;
// the recorder passes the game's questions on and writes the answers down,
// the player answers them from the file and only shows. So the terminal, the
// Windows console, the web page and the scripted console of the tests all
// record and replay the same way, and a replay made where releases are
// reported plays the same on a terminal that reports only presses.
//
// The format (text, one event a line) is docs/replays.md.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/input_log.h"

namespace qw::replay {

// The format this game writes and reads; a newer one is refused.
constexpr int kFormat = 1;
// The first word of every replay.
constexpr std::string_view kMagic = "qiwen-replay";
// A replay is at most this big: the recorder stops writing before it would
// grow past (it notes that it stopped), the reader refuses a bigger file.
constexpr std::size_t kMaxBytes = 4u << 20;
// And holds at most this many events.
constexpr std::size_t kMaxEvents = 200000;
// The longest line (a download's answer is at most 64 KiB, escaped thrice).
constexpr std::size_t kMaxLine = 200 * 1024;
// The clock of a replay ends here (a week): a later time is damage.
constexpr long long kMaxMs = 7LL * 24 * 3600 * 1000;
// The exit status of a playback that found the game going another way than
// the recording (or a file it cannot play).
constexpr int kDiverged = 4;

// What a replay says of the game that made it.
struct Header {
  int format = kFormat;
  std::string version;  // the game's version, e.g. "v1.1-pre1"
  std::string input;    // "exact" (presses and releases) or "presses"
  int rows = 0, cols = 0;  // the screen when the recording began (0: unknown)
  int version_line = 0;    // where the reader found the version
};

// The kinds of event, by their letter in the file.
enum class Kind : char {
  time = 'T',      // the clock's seconds were asked: a = the answer
  wait = 'W',      // a wait for a key ended
  held = 'H',      // a key test found its key held: a = key tests that
                   // found theirs up since the last event (raw input
                   // aside), b = the key
  line = 'L',      // a typed line: text
  box = 'B',       // the message box was closed
  download = 'D',  // the download's answer: a = 1 when it arrived, text = the file
  frame = 'F',     // a frame was shown: text = its digest (16 hex digits)
  quit = 'Q',      // the game ended itself: a = the exit status
  bound = 'E',     // the recording stopped here: the file reached its bound
  // The raw input as it arrived (platform/input_log.h): for reading only,
  // a playback skips them.
  key = 'K',       // a key: text = "d" down, "r" repeat, "u" up; a = the key;
                   // b = kCtrl | kExact
  typed = 'C',     // a typed character: text = its bytes (GBK)
  resize = 'R',    // the screen's new size: a = rows, b = columns
  focus = 'O',     // the window lost (a = 0) or got (a = 1) the focus
};

// A key event's b.
constexpr long long kCtrl = 1;   // Ctrl was held with it
constexpr long long kExact = 2;  // its release is reported too

// Whether events of this kind are raw input, which a playback skips.
constexpr bool is_raw(Kind k) { return k == Kind::key || k == Kind::typed || k == Kind::resize || k == Kind::focus; }

struct Event {
  long long ms = 0;  // on the game's clock
  Kind kind = Kind::wait;
  long long a = 0, b = 0;
  std::string text;
  int line = 0;  // where the reader found it (1-based)
};

struct Replay {
  Header header;
  std::vector<Event> events;
};

// Why a file is no replay this game can play: the line and what is wrong.
struct Error {
  int line = 0;
  std::string what;
  // "LINE: WHAT" on one line (ASCII).
  std::string message() const;
};

// Bytes as a field of one word: printable ASCII but '%' as it is, every
// other byte as %XX. unescape() gives nothing for a malformed field.
std::string escape(std::string_view bytes);
std::optional<std::string> unescape(std::string_view field);

// The line an event is written as, with its line break.
std::string format_event(const Event& e);
// The header's lines.
std::string format_header(const Header& h);

// Reads a replay. Never more than kMaxBytes, kMaxEvents, kMaxLine; times
// never go back; any fault gives the Error of the first faulty line (a file
// that is not a replay at all, one of a newer format, a damaged or cut
// line). A file cut at the end of a line (a game ended by Ctrl+C, a crash)
// reads as the events up to there. Pure.
struct Parsed {
  std::optional<Replay> replay;
  Error error;
};
Parsed parse(std::string_view text);

// Nothing when the replay was made by this version of the game; else the
// error that says which made it (at its version line).
std::optional<Error> check_version(const Header& h, std::string_view version);

// Reads the replay file at `path` for this version of the game: the replay,
// or the error (a file that cannot be read, is too big, is no replay, or
// was made by another version). For main, before the console is taken.
Parsed load(const std::string& path, std::string_view version);

// The digest of what the game drew: a 64-bit FNV-1a over the drawing calls
// as Console passes them to a backend (the text's bytes; the attribute where
// it changes; a clear; the cursor shown or hidden; a message box), so equal
// digests mean the same screens on every backend. Running: a frame's digest
// covers everything drawn up to it.
class Digest {
 public:
  void text(std::string_view gbk);
  void attr(int attr);
  void clear() { tag('C'); }
  void cursor(bool visible) { tag(visible ? 'V' : 'v'); }
  void box(std::string_view caption, std::string_view text);
  std::uint64_t value() const { return h_; }
  std::string hex() const;

 private:
  void tag(char t);
  void byte(unsigned char b) { h_ = (h_ ^ b) * 0x100000001b3ULL; }
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
  int attr_ = 7;
};

// Writes a replay as the game goes: each event goes to the sink at once (a
// file sink flushes it), so whatever ends the game leaves every event so
// far. Past kMaxBytes or kMaxEvents it writes one bound event and then
// nothing more.
class Writer {
 public:
  using Sink = std::function<void(std::string_view)>;
  Writer(Sink sink, const Header& h);
  // Returns false when the event was not written (the bound was reached).
  bool add(const Event& e);
  bool stopped() const { return stopped_; }
  std::size_t bytes() const { return bytes_; }
  std::size_t events() const { return events_; }

 private:
  Sink sink_;
  std::size_t bytes_ = 0, events_ = 0;
  bool stopped_ = false;
};

// A sink into a file, flushed after every event; the file is closed when
// the last copy of the sink goes.
Writer::Sink file_sink(std::FILE* f);

// What the recorder and the player share: a console that shows what the
// game draws on another (the backend's own), keeping the digest of it.
class Relay : public Console {
 public:
  explicit Relay(Console& out) : out_(out) {}
  void show_cursor(bool visible) override;
  void set_farewell(std::string (*make)()) override;
  void whole(Leaves leaves) override { out_.whole(leaves); }  // the backend's window
  std::string key_reports() const override { return out_.key_reports(); }
  int screen_rows() const override { return out_.screen_rows(); }
  int screen_cols() const override { return out_.screen_cols(); }
  const Digest& digest() const { return digest_; }

 protected:
  void write_text(std::string_view gbk) override;
  void apply_attr(int attr) override;
  void clear_screen() override;
  std::string out_line() { return out_.read_line(); }

  Console& out_;
  Digest digest_;
  std::uint64_t framed_ = Digest().value();  // the digest at the last frame
};

// Records: passes everything to the backend and writes down its answers.
// `now` is the game's clock in milliseconds (any steady clock; the scripted
// console's virtual one in tests). Installed as con() by main for
// `--record`; the backend's own quit (Ctrl+C, a closed terminal) ends the
// program with the replay written up to the last event. While it lives it
// is the listener of platform/input_log.h and writes each raw input as it
// arrives, at the time it arrives.
class Recorder final : public Relay, private InputLog {
 public:
  Recorder(Console& out, Writer& w, std::function<long long()> now);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void wait_key() override;
  bool held(int vk) override;
  void sleep_ms(long ms) override;
  long long time_s() override;
  void message_box(std::string_view caption, std::string_view text) override;
  bool download(const std::string& url, const std::string& file) override;
  void open_url(const std::string& url) override { out_.open_url(url); }
  [[noreturn]] void quit(int status, std::string_view farewell) override;

 protected:
  std::string read_line() override;

 private:
  void add(Kind k, long long a = 0, long long b = 0, std::string text = {});
  void write(Kind k, long long a, long long b, std::string text);  // the event, now
  void frame();  // a frame shows now: its digest, when it changed
  void raw(const RawInput& in) override;
  Writer& w_;
  std::function<long long()> now_;
  long long start_;
  long long keys_up_ = 0;  // key tests that found their key up since the last event
};

// Plays a replay back: the game runs against the recorded answers while
// `out` (the terminal, or the scripted console in tests) shows its frames,
// paced on out's sleeps at the recorded times divided by `speed`. Asks out
// for no key, no line, no download, no browser. Ends the program through
// out.quit: status 0 and "回放结束" (GBK) when the replay is over (its events
// ran out, or the game ended as recorded), kDiverged and a line naming the
// replay's line when the game went another way than recorded. The raw
// input in the replay plays no part. `echo`:
// typed lines are shown as the backend's line editor showed them (the
// scripted console of the tests shows none).
class Player final : public Relay {
 public:
  Player(Console& out, Replay r, double speed = 1.0, bool echo = true);
  // A replay ended by Ctrl+C names no save code: there is none.
  void set_farewell(std::string (*)()) override;

  void wait_key() override;
  bool held(int vk) override;
  void sleep_ms(long ms) override;
  long long time_s() override;
  void message_box(std::string_view caption, std::string_view text) override;
  bool download(const std::string& url, const std::string& file) override;
  void open_url(const std::string&) override {}
  [[noreturn]] void quit(int status, std::string_view farewell) override;

  // The events played so far (the raw input not counted).
  std::size_t played() const { return next_; }

 protected:
  std::string read_line() override;

 private:
  // The next event, which must be of kind k (after the frame check);
  // ends the playback when there is none or it is another.
  const Event& take(Kind k);
  void frame();
  void pace(long long ms);  // waits until the recording's clock shows ms
  [[noreturn]] void over();
  [[noreturn]] void diverged(int line, const std::string& what);
  const Event* peek() const { return next_ < r_.events.size() ? &r_.events[next_] : nullptr; }

  Replay r_;
  double speed_;
  std::size_t next_ = 0;
  long long clock_ = 0;     // the recording's clock, as far as played
  long long paced_ = 0;     // how far out has been made to wait (ms / speed)
  long long keys_up_ = 0;
  bool echo_;
};

}  // namespace qw::replay
