#include "platform/term/term_output.h"

#include <algorithm>
#include <vector>

#include "platform/gbk_char.h"

namespace qw::term {

namespace {

using gbk::is_lead;
using gbk::is_trail;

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

TermOutput::TermOutput(bool transcode) : transcode_(transcode), encoder_(transcode) { next_.reset(rows_, cols_); }

void TermOutput::set_size(int rows, int cols) {
  if (rows <= 0 || cols <= 0) rows = 24, cols = 80;
  rows = std::min(rows, kMaxRows);
  cols = std::min(cols, kMaxCols);
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  next_.resize(rows, cols);
  if (boxed_) beneath_box_.resize(rows, cols);
  row_ = std::min(row_, rows - 1);
  col_ = std::min(col_, cols);
  beneath_box_cursor_ = {std::min(beneath_box_cursor_.row, rows - 1), std::min(beneath_box_cursor_.col, cols)};
  invalidate();
}

// Most text is printable ASCII, GBK characters that fit on the row and line
// breaks: its cells go straight into the row, found once per row, with the
// cursor's column and the attribute in locals meanwhile (a cell stored
// could be any member, as far as the compiler knows). Only the ends of a
// run can cut a wide character already there in half; the run's own cells
// overwrite each other whole. The rest (the right edge, a tab, a bad byte)
// from the first such byte on takes the walk.
void TermOutput::write(std::string_view gbk) {
  if (gbk.empty()) return;
  drawn_ = true;
  const auto* const begin = reinterpret_cast<const unsigned char*>(gbk.data());
  const auto* const end = begin + gbk.size();
  const auto* p = begin;
  const int cols = cols_;
  const auto attr = static_cast<std::uint8_t>(attr_);
  const Cell plain = cell_of(' ', attr);
  int col = col_;
  while (p < end) {
    if (*p == '\n') {
      line_end();
      col = 0;
      ++p;
      continue;
    }
    const bool plain_next = (*p >= 0x20 && *p < 0x7F && col < cols) ||
                            (is_lead(*p) && p + 1 < end && is_trail(p[1]) && col + 2 <= cols);
    if (!plain_next) break;
    Cell* const line = next_.written(row_);
    const int from = col;
    const bool cuts_left = col > 0 && line[col].ch == kRightHalf;
    while (p < end) {
      if (*p >= 0x20 && *p < 0x7F && col < cols) {
        line[col++] = *p == ' ' ? plain : Cell{*p, attr};
        ++p;
      } else if (is_lead(*p) && p + 1 < end && is_trail(p[1]) && col + 2 <= cols) {
        line[col] = Cell{static_cast<std::uint16_t>(p[0] << 8 | p[1]), attr};
        line[col + 1] = Cell{kRightHalf, attr};
        col += 2;
        p += 2;
      } else {
        break;
      }
    }
    if (cuts_left) line[from - 1] = Cell{};
    if (col < cols && line[col].ch == kRightHalf) line[col] = Cell{};
    if (p == end || *p != '\n') break;
  }
  col_ = col;
  if (p < end) walk(gbk.substr(static_cast<std::size_t>(p - begin)));
}

void TermOutput::walk(std::string_view gbk) {
  const int cols = cols_, attr = attr_;
  int col = col_;
  Cell* line = nullptr;  // the cursor's row, marked written, while the text stays on it
  for (std::size_t i = 0, n = gbk.size(); i < n; ++i) {
    unsigned char b = static_cast<unsigned char>(gbk[i]);
    std::uint16_t ch = kMark;
    if (b >= 0x20 && b < 0x7F) {
      ch = b;
    } else if (is_lead(b) && i + 1 < n && is_trail(static_cast<unsigned char>(gbk[i + 1]))) {
      ch = static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(gbk[i + 1]));
      ++i;
    } else if (b == '\n') {
      line_end();
      col = 0;
      line = nullptr;
      continue;
    } else if (b == '\r') {
      col = 0;
      continue;
    } else if (b == '\t') {
      col = std::min((std::min(col, cols - 1) / 8 + 1) * 8, cols - 1);
      continue;
    }
    Cell cell = cell_of(ch, attr);
    int w = is_wide(cell) ? 2 : 1;
    if (w > cols) cell = cell_of(kMark, attr), w = 1;
    if (col + w > cols) {  // past the right edge: on with the next row
      // A wide character that does not fit in the last column leaves it
      // blank, as the console does: whatever was there goes (a line
      // rewritten one character shorter must not keep its old last cell).
      for (int c = col; c < cols; ++c) next_.put(row_, c, cell_of(' ', attr), Cell{});
      line_end();
      col = 0;
      line = nullptr;
    }
    if (line == nullptr) line = next_.written(row_);
    Grid::put_in(line, cols, col, cell, Cell{});
    col += w;
  }
  col_ = col;
}

void TermOutput::line_end() {
  col_ = 0;
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  next_.scroll();
  ++scrolls_unread_;
  if (scrolls_in_frame_ >= 0) ++scrolls_in_frame_;
}

void TermOutput::clear() {
  next_.clear();
  row_ = col_ = 0;
  scrolls_in_frame_ = -1;
  boxed_ = false;
  drawn_ = false;
}

void TermOutput::move_to(Pos p) {
  row_ = std::clamp(p.row, 0, rows_ - 1);
  col_ = std::clamp(p.col, 0, cols_);
}

void TermOutput::erase_to_end() {
  drawn_ = true;
  if (col_ < cols_) next_.blank_from(row_, col_);
}

int TermOutput::scrolled() {
  int n = scrolls_unread_;
  scrolls_unread_ = 0;
  return n;
}

void TermOutput::text_at(int row, int col, int attr, std::string_view gbk) {
  if (row < 0 || row >= rows_) return;
  for (std::size_t i = 0; i < gbk.size() && col < cols_; ++i) {
    unsigned char b = static_cast<unsigned char>(gbk[i]);
    std::uint16_t ch = kMark;
    if (b >= 0x20 && b < 0x7F) {
      ch = b;
    } else if (is_lead(b) && i + 1 < gbk.size() && is_trail(static_cast<unsigned char>(gbk[i + 1]))) {
      ch = static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(gbk[++i]));
    }
    Cell cell = cell_of(ch, attr);
    int w = is_wide(cell) ? 2 : 1;
    if (col + w > cols_) break;
    next_.put(row, col, cell, Cell{});
    col += w;
  }
}

void TermOutput::box(std::string_view caption, std::string_view text) {
  drawn_ = true;
  if (!boxed_) {
    beneath_box_ = next_;
    beneath_box_cursor_ = {row_, col_};
    boxed_ = true;
  }
  std::vector<std::string_view> lines;
  for (std::size_t at = 0;;) {
    std::size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
    if (nl == std::string_view::npos) break;
    at = nl + 1;
  }
  const std::string_view button = "[ 确定 ]";
  constexpr int kMarkCells = 5;  // " X " and two blanks before the text
  int inner = std::max(width(caption) + 2, width(button) + 4);
  for (std::string_view l : lines) inner = std::max(inner, kMarkCells + width(l) + 2);
  inner = std::min(inner, cols_);
  int height = static_cast<int>(lines.size()) + 5;  // title, blank, text, blank, button, blank
  int top = std::max(0, (rows_ - height) / 2), left = std::max(0, (cols_ - inner) / 2);

  int row = top;
  auto filled = [&](int attr, std::string_view s, int lead_blanks) {
    std::string line(static_cast<std::size_t>(lead_blanks), ' ');
    line += fit(s, inner - lead_blanks);
    line.append(static_cast<std::size_t>(std::max(0, inner - width(line))), ' ');
    text_at(row++, left, attr, line);
  };
  filled(0x1F, caption, 1);  // bright white on blue
  filled(0x70, "", 0);       // black on grey
  for (std::size_t k = 0; k < lines.size(); ++k) {
    filled(0x70, lines[k], kMarkCells);
    if (k == 0 && inner >= 4) text_at(row - 1, left + 1, 0x4F, " X ");  // the error mark: bright white on red
  }
  filled(0x70, "", 0);
  filled(0x70, "", 0);
  text_at(row - 1, left + std::max(0, (inner - width(button)) / 2), 0x1F, fit(button, inner));
  filled(0x70, "", 0);
}

void TermOutput::redraw() {
  drawn_ = true;
  if (boxed_) {
    next_ = beneath_box_;
    row_ = beneath_box_cursor_.row;
    col_ = beneath_box_cursor_.col;
    boxed_ = false;
  }
  invalidate();
}

void TermOutput::take(std::string& frame) {
  encoder_.encode(next_, {{row_, col_}, visible_, scrolls_in_frame_, attr_}, frame);
  scrolls_in_frame_ = 0;
}

void TermOutput::text_runs(std::vector<std::pair<int, std::string>>& runs) const {
  const Grid& g = boxed_ ? beneath_box_ : next_;
  const Pos cursor = boxed_ ? beneath_box_cursor_ : pos();
  const int cur_row = cursor.row, cur_col = cursor.col;
  auto put = [&runs](int attr, char ch) {
    if (runs.empty() || runs.back().first != attr) runs.emplace_back(attr, std::string());
    runs.back().second += ch;
  };
  for (int r = 0; r <= cur_row && r < rows_; ++r) {
    const Cell* row = g.row(r);
    int end = cols_;
    while (end > 0 && row[end - 1].ch == ' ') --end;
    if (r == cur_row) end = std::min(std::max(end, cur_col), cols_);
    for (int c = 0; c < end; ++c) {
      Cell k = row[c];
      if (k.ch == kRightHalf) continue;
      if (k.ch == kMark)
        put(k.attr, '?');
      else if (is_wide(k)) {
        put(k.attr, static_cast<char>(k.ch >> 8));
        put(k.attr, static_cast<char>(k.ch & 0xFF));
      } else {
        put(k.attr, static_cast<char>(k.ch));
      }
    }
    if (r < cur_row) put(runs.empty() ? 7 : runs.back().first, '\n');
  }
}

}  // namespace qw::term
