// Replays: a game recorded as it is played, and played back exactly
// (platform/replay/format.h holds what a replay is).
//
// One piece for every backend. The recorder and the player are consoles
// that wrap the backend's own: everything the game draws goes through to it;
// the recorder passes the game's questions on and writes the answers down,
// the player answers them from the file and only shows. So the terminal, the
// Windows console, the web page and the scripted console of the tests all
// record and replay the same way, and a replay made where releases are
// reported plays the same on a terminal that reports only presses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/replay/digest.h"

namespace qw::replay {

// What the recorder and the player share: a console that shows what the
// game draws on another (the backend's own), keeping the digest of it.
class Relay : public Console {
 public:
  explicit Relay(Console& out) : out_(out) {}
  bool write_file(const std::string& path, std::string_view bytes) override { return out_.write_file(path, bytes); }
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

}  // namespace qw::replay
