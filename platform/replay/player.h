// The player of a replay.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/replay/format.h"
#include "platform/replay/relay.h"

namespace qw::replay {

// The exit status of a playback that found the game going another way than
// the recording (or a file it cannot play).
constexpr int kDiverged = 4;

// Plays a replay back: the game runs against the recorded answers while
// `out` (the terminal, or the scripted console in tests) shows its frames,
// paced on out's sleeps at the recorded times divided by `speed`. Asks out
// for no key, no line, no download, no browser, and writes no file: the
// save answers as saved, the version file is the recorded one in memory,
// the site is the recording's. Ends the program through out.quit: status 0
// and "回放结束" (GBK) when the replay is over (its events ran out, or the
// game ended as recorded; a file cut in the middle of a line says so),
// kDiverged and a line naming the replay's line when the game went another
// way than recorded. Reads its events as it goes, holding one. The raw
// input plays no part in the game's course. `echo`: typed lines are shown
// as the backend's line editor showed them, each character at its
// recorded time (the scripted console of the tests shows none).
class Player final : public Relay {
 public:
  Player(Console& out, Reader r, double speed = 1.0, bool echo = true);
  // The replay in memory (tests, the fuzz target).
  Player(Console& out, const Replay& r, double speed = 1.0, bool echo = true);
  // A replay ended by Ctrl+C names no save code: there is none.
  void set_farewell(std::string (*)()) override;

  void wait_key() override;
  bool held(int vk) override;
  void sleep_ms(long ms) override;
  long long time_s() override;
  void message_box(std::string_view caption, std::string_view text) override;
  bool download(const std::string&, const std::string&) override { return false; }
  std::optional<std::string> fetch(const std::string& url, const std::string& file) override;
  bool write_file(const std::string&, std::string_view) override { return true; }
  std::string site(std::string configured) override;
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
  const Event* peek() const { return ahead_ ? &*ahead_ : nullptr; }
  void advance();  // reads the next answer into ahead_, the typed characters before it into typed_
  std::optional<Event> next_event();  // from the file, or from memory

  Reader r_;
  std::vector<Event> memory_;  // a replay in memory, and how far it is read
  std::size_t memory_at_ = 0;
  bool in_memory_ = false;
  std::optional<Event> ahead_;
  Event taken_;  // the event take() gave last
  std::vector<Event> typed_;  // the characters typed before ahead_, at their times
  double speed_;
  int cut_ = 0;  // the line a replay in memory was cut in
  std::size_t next_ = 0;
  long long clock_ = 0;     // the recording's clock, as far as played
  long long paced_ = 0;     // how far out has been made to wait (ms / speed)
  long long keys_up_ = 0;
  bool echo_;
};

}  // namespace qw::replay
