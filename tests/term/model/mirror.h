// A scripted console that also draws everything through TermOutput, as the
// terminal backend does, and checks every frame the backend would send:
// a terminal model fed the frames one after the other (only what changed)
// must show the same cells as a blank one fed that frame drawn whole. Where
// a screen fits the terminal, the whole drawing must show the screen's own
// lines too.
//
// With a window (Script::window, Script::resize) it draws as the terminal
// console does: a whole screen the window cannot hold is not sent, its size
// line is, on a blank screen; a new size, or room again, redraws it all.
//
//   Mirror t(40, 100);
//   ... script t, run game code with t as con() ...
//   EXPECT_EQ(t.mismatch(), "");
#pragma once

#include <string>
#include <vector>

#include "platform/scripted/scripted.h"
#include "platform/term/term_output.h"
#include "term/model/term_model.h"

namespace qw::term {

class Mirror : public Script {
 public:
  // ambiguous_wide: how the terminal shows "·", "■" and their kind.
  Mirror(int rows, int cols, bool ambiguous_wide = false);

  // The first frame whose cells differ, with both screens; "" when none did.
  const std::string& mismatch() const { return mismatch_; }
  // Bytes of each frame sent (after each of its waits and sleeps).
  const std::vector<std::size_t>& frame_bytes() const { return frame_bytes_; }
  // The screen each frame belongs to (its index in screens()).
  const std::vector<std::size_t>& frame_screens() const { return frame_screens_; }
  // Every byte of every frame sent, one after the other, and after each
  // frame that sent something, where it ended in that record and what the
  // terminal model then shows (its rows, UTF-8): what a real terminal fed
  // the same bytes must show at the same points, at the terminal's size
  // then (as many rows as `rows`, `cols` columns).
  struct Checkpoint {
    std::size_t offset;
    int cols;
    std::vector<std::string> rows;
  };
  const std::string& record() const { return record_; }
  const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }
  const TermModel& terminal() const { return shown_; }
  TermModel& terminal() { return shown_; }  // to give it a real terminal's quirks

  void wait_key() override;
  void sleep_ms(long ms) override;
  void show_cursor(bool visible) override;
  void message_box(std::string_view caption, std::string_view text) override;

 protected:
  void apply_attr(int attr) override;
  void write_text(std::string_view gbk) override;
  void clear_screen() override;
  std::string read_line() override;
  void resized(int rows, int cols) override;
  void size_line_shown(const std::string& gbk) override;

 private:
  void frame();
  void sent(const std::string& bytes);  // into the record and the model, a checkpoint
  bool held_back() const;               // a whole screen the window cannot hold

  int rows_, cols_;
  bool ambiguous_wide_;
  TermOutput out_, whole_;  // whole_ draws every frame from a blank screen
  TermModel shown_;
  std::string mismatch_;
  std::vector<std::size_t> frame_bytes_, frame_screens_;
  std::string record_;
  std::vector<Checkpoint> checkpoints_;
  bool boxed_ = false;
};

}  // namespace qw::term
