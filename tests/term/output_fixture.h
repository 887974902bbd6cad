// What the output tests share: a terminal of a given size (the terminal
// model) with the output drawing on it, and the frames' markers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/term/term_output.h"
#include "term/model/term_model.h"

namespace qw::term::fixture {

// The sources' string literals are GBK; what the terminal gets is UTF-8.
inline std::string U(const char8_t* s) { return reinterpret_cast<const char*>(s); }

inline const std::string kBegin = "\x1b[?2026h", kEnd = "\x1b[?2026l";

// Whether a frame is framed in synchronized output, and what it carries.
inline bool marked(const std::string& f) { return f.rfind(kBegin, 0) == 0; }
inline std::string body(const std::string& f) {
  if (!marked(f)) return f;
  EXPECT_EQ(f.substr(f.size() - kEnd.size()), kEnd);
  return f.substr(kBegin.size(), f.size() - kBegin.size() - kEnd.size());
}

// A terminal of this size, the output drawing on it, the cursor hidden (as
// in the game's screens) and the first frame (the blank screen) sent.
struct Term {
  TermOutput out;
  TermModel shown;
  explicit Term(int rows = 24, int cols = 80, bool ambiguous_wide = false)
      : out(true), shown(rows, cols, ambiguous_wide) {
    out.set_size(rows, cols);
    out.cursor(false);
    frame();
  }
  // The next frame's body; the terminal model takes it.
  std::string frame() { return body(whole_frame()); }
  // The same with its markers, if it has them.
  std::string whole_frame() {
    std::string f;
    out.take(f);
    shown.feed(f);
    EXPECT_EQ(shown.unknown(), "");
    return f;
  }
  void put(int attr, std::string_view gbk) {
    out.set_attr(attr);
    out.write(gbk);
  }
  // `before` shown (in plain, the cursor after it), then the screen cleared
  // and `after` written: the frame between the two.
  std::string redraw(std::string_view before, std::string_view after) {
    put(7, before);
    frame();
    out.clear();
    out.write(after);
    return frame();
  }
};

}  // namespace qw::term::fixture
