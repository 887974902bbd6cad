// The replay format: what a replay holds, its reader and its writer.
//
// The game's course depends only on what the console answers it: when a
// wait for a key ends, which key tests find their key held, the typed lines,
// the clock's seconds (the main menu seeds the random generator from them),
// the message box being closed, and the download's answer. A replay is those
// answers with their times on the game's clock (milliseconds since the
// recording began), plus a digest of what the game drew at every frame, so a
// playback that drew anything else is caught at the first frame it differs.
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
// What a replay says of the game that made it.
struct Header {
  int format = kFormat;
  std::string version;  // the game's version, e.g. "v1.1-pre1"
  std::string input;    // "exact" (presses and releases) or "presses"
  int rows = 0, cols = 0;  // the screen when the recording began (0: unknown)
  std::string lang;        // the game's language, as --lang names it ("": the original's, 简体)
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
  site = 'S',      // the site was asked: text = the answer (empty: none)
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
  int cut = 0;  // the line the file ends in the middle of (0: it ends whole)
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

// Reads a replay line by line as its bytes come, holding one line at a
// time (at most kMaxLine and a chunk): never more than kMaxBytes,
// kMaxEvents; times never go back; a fault stops it with the Error of the
// first faulty line (a file that is not a replay at all, one of a newer
// format, a damaged line). A file cut anywhere (a game ended by Ctrl+C, a
// crash, a full disk) reads as the events up to its last whole line; cut()
// names the line it ends in the middle of.
class Reader {
 public:
  // Fills buf with up to cap more bytes; 0 at the end.
  using Source = std::function<std::size_t(char* buf, std::size_t cap)>;
  explicit Reader(Source more) : more_(std::move(more)) {}
  // Reads the header, up to the first event; false on a fault (error()).
  bool read_header();
  const Header& header() const { return header_; }
  // The next event, raw input included; nothing at the end of the events
  // or at a fault (error()).
  std::optional<Event> next();
  const std::optional<Error>& error() const { return error_; }
  int cut() const { return cut_; }

 private:
  std::optional<std::string_view> line();  // the next line, without its break
  std::optional<Event> event(std::string_view line);  // an event line, as line no_
  std::optional<Event> fail(int line, std::string what);
  Source more_;
  std::string buf_;
  std::size_t pos_ = 0, read_ = 0, events_ = 0;
  long long last_ms_ = 0;
  bool eof_ = false, ended_ = false;
  int no_ = 0, cut_ = 0;
  Header header_;
  std::optional<Event> first_;  // the event that ended the header
  std::optional<Error> error_;
};

// A Reader's source over bytes in memory (kept by the source).
Reader::Source text_source(std::string text);

// Reads a whole replay in memory with a Reader (tests, the fuzz target).
// The Error of the first faulty line, or the replay. Pure.
struct Parsed {
  std::optional<Replay> replay;
  Error error;
};
Parsed parse(std::string_view text);

// Nothing when the replay was made by this version of the game; else the
// error that says which made it (at its version line).
std::optional<Error> check_version(const Header& h, std::string_view version);

// Opens the replay file at `path` for this version of the game and reads
// it through once (in constant memory): a Reader at its first event, or the
// error (a file that cannot be read, is too big, is no replay, has a
// faulty line, or was made by another version). For main, before the
// console is taken; the playback then reads the file as it goes.
struct Opened {
  std::optional<Reader> reader;
  Error error;
};
Opened open(const std::string& path, std::string_view version);

// Writes a replay as the game goes: each event goes to the sink at once (a
// file sink flushes it), so whatever ends the game leaves every event so
// far. Past kMaxBytes or kMaxEvents it writes one bound event and then
// nothing more. When the sink fails it writes nothing more either, and
// failure() says why.
class Writer {
 public:
  // Takes the bytes; the reason when they could not all be written, else "".
  using Sink = std::function<std::string(std::string_view)>;
  Writer(Sink sink, const Header& h);
  // Returns false when the event was not written (the bound was reached,
  // or this or an earlier write failed).
  bool add(const Event& e);
  bool stopped() const { return stopped_; }
  const std::string& failure() const { return failure_; }
  std::size_t bytes() const { return bytes_; }
  std::size_t events() const { return events_; }

 private:
  bool put(std::string_view bytes);
  Sink sink_;
  std::size_t bytes_ = 0, events_ = 0;
  bool stopped_ = false;
  std::string failure_;
};

// A sink into a file, flushed after every event; a short write or flush
// gives the system's reason (strerror). The file is closed when the last
// copy of the sink goes.
Writer::Sink file_sink(std::FILE* f);

}  // namespace qw::replay
