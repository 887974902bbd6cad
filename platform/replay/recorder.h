// The recorder of a replay.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/input_log.h"
#include "platform/replay/format.h"
#include "platform/replay/relay.h"

namespace qw::replay {

// Records: passes everything to the backend and writes down its answers.
// `now` is the game's clock in milliseconds (any steady clock; the scripted
// console's virtual one in tests). Installed as con() by main for
// `--record`; the backend's own quit (Ctrl+C, a closed terminal) ends the
// program with the replay written up to the last event. While it lives it
// is the listener of platform/input_log.h and writes each raw input as it
// arrives, at the time it arrives. When the writer fails, the recorder
// tells the player once, in a message box (over the frame, which shows
// again) that names `file` (GBK, as shown) and the reason, and the game
// plays on unrecorded.
class Recorder final : public Relay, private InputLog {
 public:
  Recorder(Console& out, Writer& w, std::function<long long()> now, std::string file = {});
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  void wait_key() override;
  bool held(int vk) override;
  void sleep_ms(long ms) override;
  long long time_s() override;
  void message_box(std::string_view caption, std::string_view text) override;
  bool download(const std::string& url, const std::string& file) override { return out_.download(url, file); }
  std::optional<std::string> fetch(const std::string& url, const std::string& file) override;
  std::string site(std::string configured) override;
  void open_url(const std::string& url) override { out_.open_url(url); }
  [[noreturn]] void quit(int status, std::string_view farewell) override;

 protected:
  std::string read_line() override;

 private:
  void tell();  // a failed write, once
  void add(Kind k, long long a = 0, long long b = 0, std::string text = {});
  void write(Kind k, long long a, long long b, std::string text);  // the event, now
  void frame();  // a frame shows now: its digest, when it changed
  void raw(const RawInput& in) override;
  Writer& w_;
  std::function<long long()> now_;
  std::string file_;
  bool told_ = false;
  long long start_;
  long long keys_up_ = 0;  // key tests that found their key up since the last event
};

}  // namespace qw::replay
