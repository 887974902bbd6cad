#include "platform/term/term_output.h"

#include <algorithm>

#include "platform/gbk_char.h"
#include "platform/text.h"

namespace qw::term {

namespace {

constexpr const char* kSyncBegin = "\x1b[?2026h";
constexpr const char* kSyncEnd = "\x1b[?2026l";
constexpr const char* kEraseLine = "\x1b[K";   // from the cursor to the line's end
constexpr const char* kEraseBelow = "\x1b[J";  // from the cursor to the screen's end

// What is kept for redraw(): a screen that writes this much without a clear
// keeps only its later part.
constexpr std::size_t kMaxScreenBytes = 1 << 20;

using gbk::is_lead;
using gbk::is_trail;

// Windows colour bits (blue 1, green 2, red 4) to the ANSI colour number.
constexpr char kAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// Cells a GBK text takes: two per character, one per ASCII byte.
int width(std::string_view gbk) { return static_cast<int>(gbk.size()); }

// The longest start of `gbk` that fits in `cells` without cutting a
// character in two.
std::string_view fit(std::string_view gbk, int cells) {
  std::size_t i = 0;
  while (i < gbk.size()) {
    std::size_t n = is_lead(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
    if (static_cast<int>(i + n) > cells) break;
    i += n;
  }
  return gbk.substr(0, i);
}

}  // namespace

namespace {
std::string make_sgr(int attr) {
  if (attr == 7) return "\x1b[0m";
  int fg = attr & 0x0F, bg = attr >> 4;
  std::string s = "\x1b[0";
  if (fg != 7) {
    s += fg & 8 ? ";9" : ";3";
    s += kAnsi[fg & 7];
  }
  if (bg != 0) {
    s += bg & 8 ? ";10" : ";4";
    s += kAnsi[bg & 7];
  }
  s += 'm';
  return s;
}
}  // namespace

std::string sgr(int attr) { return make_sgr(attr & 0xFF); }

// Every frame changes colour hundreds of times: the sequences are made once.
static const std::string& sgr_of(int attr) {
  static const auto table = [] {
    std::vector<std::string> t;
    for (int a = 0; a < 256; ++a) t.push_back(make_sgr(a));
    return t;
  }();
  return table[static_cast<std::size_t>(attr & 0xFF)];
}

TermOutput::TermOutput(bool transcode) : transcode_(transcode) {}

void TermOutput::set_size(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
}

void TermOutput::set_attr(int attr) { attr_ = attr; }

void TermOutput::write(std::string_view gbk) {
  if (gbk.empty()) return;
  if (!screen_.empty() && screen_.back().attr == attr_)
    screen_.back().gbk.append(gbk);
  else
    screen_.push_back(Piece{attr_, std::string(gbk)});
  screen_bytes_ += gbk.size();
  while (screen_bytes_ > kMaxScreenBytes && screen_.size() > 1) {
    screen_bytes_ -= screen_.front().gbk.size();
    screen_.erase(screen_.begin());
  }
  emit(gbk);
}

void TermOutput::emit(std::string_view gbk) {
  std::size_t i = 0, n = gbk.size();
  std::size_t start = i;  // of the run of ASCII and whole characters
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(gbk[i]);
    if (b >= 0x20 && b < 0x7F) {
      ++i;
    } else if (is_lead(b) && i + 1 < n && is_trail(static_cast<unsigned char>(gbk[i + 1]))) {
      i += 2;
    } else {
      run(gbk.substr(start, i - start));
      if (b == '\n') {
        line_end();
      } else if (b == '\r') {
        out_ += '\r';
        col_ = 0;
      } else if (b == '\t') {
        out_ += '\t';
        col_ = (col_ / 8 + 1) * 8;
      } else {
        mark();
      }
      start = ++i;
    }
  }
  run(gbk.substr(start, n - start));
}

void TermOutput::run(std::string_view complete) {
  if (complete.empty()) return;
  show_attr();
  col_ += width(complete);
  follow_scroll();
  if (transcode_)
    out_ += gbk_to_utf8(complete);
  else
    out_.append(complete);
}

void TermOutput::mark() {
  show_attr();
  out_ += transcode_ ? "\xEF\xBF\xBD" : "?";
  col_ += 1;
}

void TermOutput::show_attr() {
  if (shown_ == attr_) return;
  out_ += sgr_of(attr_);
  shown_ = attr_;
}

void TermOutput::plain_background() {
  if (shown_ >= 0 && (shown_ & 0xF0) == 0) return;
  out_ += sgr_of(7);
  shown_ = 7;
}

void TermOutput::line_end() {
  // A line break that scrolls, and an erase, fill with the background in
  // force: it must be the plain one, as the console's own line ends are.
  if (shown_ & 0xF0) plain_background();
  // Overwriting the old screen: erase what is left of its line. A line that
  // ends exactly at the right edge leaves the cursor on its last cell, where
  // an erase would take that cell away; it has nothing left to erase anyway.
  if (fresh_ && !(cols_ > 0 && col_ > 0 && col_ % cols_ == 0)) out_ += kEraseLine;
  out_ += "\r\n";
  if (cols_ > 0 && col_ > 0) row_ += static_cast<int>((col_ - 1) / cols_);
  ++row_;
  col_ = 0;
  follow_scroll();
}

Pos TermOutput::pos() const {
  if (cols_ <= 0 || col_ == 0) return {row_, static_cast<int>(col_)};
  int down = static_cast<int>((col_ - 1) / cols_);
  return {row_ + down, static_cast<int>(col_ - static_cast<long>(down) * cols_)};
}

void TermOutput::follow_scroll() {
  if (rows_ <= 0) return;
  for (int r = pos().row; r >= rows_; --r) {
    --row_;
    ++scrolls_;
  }
}

void TermOutput::move_to(Pos p) {
  out_ += "\x1b[" + std::to_string(p.row + 1) + ';' + std::to_string(p.col + 1) + 'H';
  row_ = p.row;
  col_ = p.col;
}

void TermOutput::erase_to_end() {
  if (shown_ & 0xF0) plain_background();
  out_ += kEraseLine;
}

int TermOutput::scrolled() {
  int s = scrolls_;
  scrolls_ = 0;
  return s;
}

void TermOutput::clear() {
  screen_.clear();
  screen_bytes_ = 0;
  out_ += "\x1b[H";
  fresh_ = true;
  col_ = 0;
  row_ = 0;
}

void TermOutput::cursor(bool visible) { out_ += visible ? "\x1b[?25h" : "\x1b[?25l"; }

void TermOutput::finish_frame() {
  if (!fresh_) return;
  if (shown_ & 0xF0) plain_background();
  out_ += kEraseBelow;
  fresh_ = false;
}

void TermOutput::sync_attr() { show_attr(); }

void TermOutput::echoed(std::string_view gbk) {
  std::string line(gbk);
  line += '\n';
  if (!screen_.empty() && screen_.back().attr == attr_)
    screen_.back().gbk += line;
  else
    screen_.push_back(Piece{attr_, line});
  screen_bytes_ += line.size();
  col_ = 0;
  ++row_;
  follow_scroll();
}

void TermOutput::redraw() {
  int game_attr = attr_;
  shown_ = -1;  // the terminal may have been reset meanwhile (a job-control stop)
  out_ += "\x1b[H";
  fresh_ = true;
  col_ = 0;
  row_ = 0;
  for (const Piece& p : screen_) {
    set_attr(p.attr);
    emit(p.gbk);
  }
  set_attr(game_attr);
}

void TermOutput::box(std::string_view caption, std::string_view text) {
  // The box is drawn with absolute moves over the screen; the screen's own
  // frame must be complete first, or its erase would take the box away.
  finish_frame();
  int game_attr = attr_;
  long game_col = col_;
  int game_row = row_, game_scrolls = scrolls_;

  std::vector<std::string_view> lines;
  for (std::size_t at = 0;;) {
    std::size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  const std::string_view button = "[ 确定 ]";
  constexpr int kMark = 5;  // " X " and two blanks before the text
  int inner = std::max(width(caption) + 2, width(button) + 4);
  for (std::string_view l : lines) inner = std::max(inner, kMark + width(l) + 2);
  int rows = rows_ > 0 ? rows_ : 24, cols = cols_ > 0 ? cols_ : 80;
  inner = std::min(inner, cols);
  int height = static_cast<int>(lines.size()) + 5;  // title, blank, text, blank, button, blank
  int top = std::max(1, (rows - height) / 2 + 1), left = std::max(1, (cols - inner) / 2 + 1);

  int row = top;
  auto put = [&](int col, int attr, std::string_view s) {
    out_ += "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H';
    attr_ = attr;
    emit(s);
  };
  auto filled = [&](int attr, std::string_view s, int lead_blanks) {
    std::string line(static_cast<std::size_t>(lead_blanks), ' ');
    line += fit(s, inner - lead_blanks);
    line.append(static_cast<std::size_t>(std::max(0, inner - width(line))), ' ');
    put(left, attr, line);
    ++row;
  };
  filled(0x1F, caption, 1);  // bright white on blue
  filled(0x70, "", 0);       // black on grey
  for (std::size_t k = 0; k < lines.size(); ++k) {
    filled(0x70, lines[k], kMark);
    if (k == 0 && inner >= 4) {
      --row;
      put(left + 1, 0x4F, " X ");  // the error mark: bright white on red
      ++row;
    }
  }
  filled(0x70, "", 0);
  int bcol = left + std::max(0, (inner - width(button)) / 2);
  filled(0x70, "", 0);
  --row;
  put(bcol, 0x1F, fit(button, inner));
  ++row;
  filled(0x70, "", 0);

  attr_ = game_attr;
  col_ = game_col;
  row_ = game_row;
  scrolls_ = game_scrolls;
}

void TermOutput::take(std::string& frame) {
  finish_frame();
  if (out_.empty()) return;
  frame += kSyncBegin;
  frame += out_;
  frame += kSyncEnd;
  out_.clear();
}

}  // namespace qw::term
