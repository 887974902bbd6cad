#include "platform/term/term_output.h"

#include <algorithm>
#include <cstring>

#include "platform/gbk_char.h"
#include "platform/text.h"

namespace qw::term {

namespace {

constexpr const char* kSyncBegin = "\x1b[?2026h";
constexpr const char* kSyncEnd = "\x1b[?2026l";

using gbk::is_lead;
using gbk::is_trail;

// Windows colour bits (blue 1, green 2, red 4) to the ANSI colour number.
constexpr char kAnsi[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// A control sequence being built or priced: a few bytes in place, no
// allocation (the longest, a row and a column move on the largest screen,
// is 16 bytes; an SGR at most 17).
struct Seq {
  char b[32];
  std::size_t n = 0;
  void put(char ch) { b[n++] = ch; }
  void put(char ch, int times) {
    while (times-- > 0) put(ch);
  }
  void num(int v) {
    char d[8];
    int k = 0;
    do d[k++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) > 0);
    while (k > 0) put(d[--k]);
  }
  // CSI n final, a 1 left out.
  void csi(int v, char final) {
    put('\x1b');
    put('[');
    if (v != 1) num(v);
    put(final);
  }
  std::string_view view() const { return {b, n}; }
};

// The SGR parameter of a foreground and of a backdrop (0-15). With the
// terminal's own colours, a foreground of 7 and a backdrop of 0 are the
// terminal's defaults; otherwise they are grey and black, as on the console.
void fg_param(Seq& s, int fg, bool own) {
  if (fg == 7 && own) {
    s.put('3');
    s.put('9');
    return;
  }
  s.put(fg & 8 ? '9' : '3');
  s.put(kAnsi[fg & 7]);
}
void bg_param(Seq& s, int bg, bool own) {
  if (bg == 0 && own) {
    s.put('4');
    s.put('9');
    return;
  }
  if (bg & 8) s.put('1'), s.put('0');
  else s.put('4');
  s.put(kAnsi[bg & 7]);
}

// From the plain state: "0", then what is not the terminal's default (all
// of it with the console's colours).
Seq from_plain(int attr, bool own) {
  int fg = attr & 0x0F, bg = attr >> 4;
  Seq s;
  s.put('\x1b');
  s.put('[');
  s.put('0');
  if (fg != 7 || !own) s.put(';'), fg_param(s, fg, own);
  if (bg != 0 || !own) s.put(';'), bg_param(s, bg, own);
  s.put('m');
  return s;
}

// The shortest SGR that turns `from` (-1: not known) into `to`.
Seq sgr_change(int from, int to, bool own) {
  Seq full;
  if (to == 7 && own) {
    full.csi(1, 'm');
  } else {
    full = from_plain(to, own);
  }
  if (from < 0) return full;
  Seq step;
  step.put('\x1b');
  step.put('[');
  bool fg = (from & 0x0F) != (to & 0x0F);
  if (fg) fg_param(step, to & 0x0F, own);
  if ((from >> 4) != (to >> 4)) {
    if (fg) step.put(';');
    bg_param(step, to >> 4, own);
  }
  step.put('m');
  return step.n < full.n ? step : full;
}

// The characters every terminal shows two cells wide (East Asian Wide and
// Fullwidth). The rest of GBK (Greek, Cyrillic, box drawing, ·, “”, …) is
// "ambiguous": one cell on most Western terminals, two on Chinese ones.
bool always_wide(unsigned cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
         (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6);
}

// The code point of one UTF-8 character.
unsigned code_point(std::string_view u) {
  if (u.empty()) return 0;
  auto b = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(u[i])); };
  if (b(0) < 0x80) return b(0);
  if (u.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (u.size() == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return 0;
}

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

std::string sgr(int attr, Colours colours) {
  attr &= 0xFF;
  bool own = colours == Colours::terminal;
  return attr == 7 && own ? std::string("\x1b[0m") : std::string(from_plain(attr, own).view());
}

// --- the grid ----------------------------------------------------------------

// Blanking cells is a copy from a row of blanks, and a blank row is found by
// comparing with it.
const TermOutput::Cell TermOutput::Grid::kBlanks[TermOutput::kMaxCols] = {};

void TermOutput::Grid::blank_cells(Cell* at, int n) {
  std::memcpy(static_cast<void*>(at), kBlanks, static_cast<std::size_t>(n) * sizeof(Cell));
}

void TermOutput::Grid::reset(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  top_ = 0;
  cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), Cell{});
  flags_.assign(static_cast<std::size_t>(rows), kTouched);
}

void TermOutput::Grid::resize(int rows, int cols) {
  Grid old = *this;
  reset(rows, cols);
  for (int r = 0; r < std::min(rows, old.rows_); ++r) {
    int n = std::min(cols, old.cols_);
    if (n < old.cols_ && n > 0 && wide(old.row(r)[n - 1])) --n;  // no half character at the new edge
    std::copy(old.row(r), old.row(r) + n, row(r));
    mark(r);
  }
}

void TermOutput::Grid::clear() {
  for (int r = 0; r < rows_; ++r) {
    std::uint8_t& f = flags_[index(r)];
    if ((f & kInked) == 0) continue;
    blank_cells(row(r), cols_);
    f = kTouched;
  }
}

void TermOutput::Grid::untouch() {
  for (std::uint8_t& f : flags_) f &= static_cast<std::uint8_t>(~kTouched);
}

bool TermOutput::Grid::blank(int r) const {
  if ((flags_[index(r)] & kInked) == 0) return true;
  const Cell* line = row(r);
  return std::memcmp(line, kBlanks, static_cast<std::size_t>(cols_) * sizeof(Cell)) == 0;
}

bool TermOutput::Grid::same_row(int r, const Grid& o) const {
  return std::memcmp(row(r), o.row(r), static_cast<std::size_t>(cols_) * sizeof(Cell)) == 0;
}

void TermOutput::Grid::scroll() {
  blank_cells(row(0), cols_);
  flags_[index(0)] = 0;
  top_ = (top_ + 1) % rows_;
  for (std::uint8_t& f : flags_) f |= kTouched;  // every row shows another one now
}

void TermOutput::Grid::blank_from(int r, int c) {
  Cell* line = row(r);
  if (c > 0 && line[c].ch == kRight) line[c - 1] = Cell{};
  blank_cells(line + c, cols_ - c);
  flags_[index(r)] = c == 0 ? kTouched : kTouched | kInked;
}

void TermOutput::Grid::put(int r, int c, Cell ch, Cell vacated) {
  put_in(row(r), cols_, c, ch, vacated);
  mark(r);
}

// --- the game's side -----------------------------------------------------------

TermOutput::Cell TermOutput::make(std::uint16_t ch, int attr) {
  auto a = static_cast<std::uint8_t>(attr & 0xFF);
  if (ch == ' ') a = static_cast<std::uint8_t>((a & 0xF0) | 7);
  return Cell{ch, a};
}

TermOutput::TermOutput(bool transcode) : transcode_(transcode) {
  next_.reset(rows_, cols_);
  shown_.reset(rows_, cols_);
}

void TermOutput::set_size(int rows, int cols) {
  if (rows <= 0 || cols <= 0) rows = 24, cols = 80;
  rows = std::min(rows, kMaxRows);
  cols = std::min(cols, kMaxCols);
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  next_.resize(rows, cols);
  if (boxed_) under_.resize(rows, cols);
  row_ = std::min(row_, rows - 1);
  col_ = std::min(col_, cols);
  under_row_ = std::min(under_row_, rows - 1);
  under_col_ = std::min(under_col_, cols);
  invalidate();
}

// A run of text on one row finds the row once: the cells go straight into
// it, and the row is marked written once. The cursor's column and the
// attribute stay in locals meanwhile (a cell stored could be any member, as
// far as the compiler knows).
void TermOutput::write(std::string_view gbk) {
  if (gbk.empty()) return;
  drawn_ = true;
  if (!keep_cells_) return walk(gbk);
  // Most text is printable ASCII and GBK characters that fit on the row:
  // straight into its cells. The rest (a line break, the right edge, a bad
  // byte) from the first such byte on takes the whole walk.
  {
    const auto* p = reinterpret_cast<const unsigned char*>(gbk.data());
    const auto* const end = p + gbk.size();
    const int cols = cols_;
    const Cell plain = make(' ', attr_);
    int col = col_;
    Cell* line = nullptr;
    while (p < end) {
      Cell cell = plain;
      int w = 1;
      if (*p >= 0x20 && *p < 0x7F && col < cols) {
        if (*p != ' ') cell = Cell{*p, static_cast<std::uint8_t>(attr_)};
      } else if (is_lead(*p) && p + 1 < end && is_trail(p[1]) && col + 2 <= cols) {
        cell = Cell{static_cast<std::uint16_t>(p[0] << 8 | p[1]), static_cast<std::uint8_t>(attr_)};
        w = 2;
      } else {
        break;
      }
      if (line == nullptr) line = next_.written(row_);
      Grid::put_in(line, cols, col, cell, Cell{});
      col += w;
      p += w;
    }
    col_ = col;
    gbk.remove_prefix(static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(gbk.data())));
    if (!gbk.empty()) walk(gbk);
  }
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
    Cell cell = make(ch, attr);
    int w = wide(cell) ? 2 : 1;
    if (w > cols) cell = make(kMark, attr), w = 1;
    if (col + w > cols) {  // past the right edge: on with the next row
      // A wide character that does not fit in the last column leaves it
      // blank, as the console does: whatever was there goes (a line
      // rewritten one character shorter must not keep its old last cell).
      if (keep_cells_)
        for (int c = col; c < cols; ++c) next_.put(row_, c, make(' ', attr), Cell{});
      line_end();
      col = 0;
      line = nullptr;
    }
    if (!keep_cells_) {
      col += w;
      continue;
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
  ++scrolls_;
  if (frame_scrolls_ >= 0) ++frame_scrolls_;
}

void TermOutput::clear() {
  next_.clear();
  row_ = col_ = 0;
  frame_scrolls_ = -1;
  boxed_ = false;
  drawn_ = false;
}

void TermOutput::cursor(bool visible) { visible_ = visible; }

void TermOutput::move_to(Pos p) {
  row_ = std::clamp(p.row, 0, rows_ - 1);
  col_ = std::clamp(p.col, 0, cols_);
}

void TermOutput::erase_to_end() {
  drawn_ = true;
  if (col_ < cols_) next_.blank_from(row_, col_);
}

int TermOutput::scrolled() {
  int n = scrolls_;
  scrolls_ = 0;
  return n;
}

void TermOutput::invalidate() { valid_ = false; }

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
    Cell cell = make(ch, attr);
    int w = wide(cell) ? 2 : 1;
    if (col + w > cols_) break;
    next_.put(row, col, cell, Cell{});
    col += w;
  }
}

void TermOutput::box(std::string_view caption, std::string_view text) {
  drawn_ = true;
  if (!boxed_) {
    under_ = next_;
    under_row_ = row_;
    under_col_ = col_;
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
    next_ = under_;
    row_ = under_row_;
    col_ = under_col_;
    boxed_ = false;
  }
  invalidate();
}

// --- the terminal's side -------------------------------------------------------

void TermOutput::ctl(std::string_view s) { out_.append(s); }

void TermOutput::glyph(Cell c, std::string& out) const {
  if (c.ch == kMark) {
    out += '?';
  } else if (!wide(c)) {
    out += static_cast<char>(c.ch);
  } else if (!transcode_) {
    out += static_cast<char>(c.ch >> 8);
    out += static_cast<char>(c.ch & 0xFF);
  } else if (c.ch == kMiddleDot) {
    out += "\xE3\x83\xBB";  // U+30FB KATAKANA MIDDLE DOT: a full-width dot on every terminal
  } else {
    gbk::pair_to_utf8(static_cast<unsigned char>(c.ch >> 8), static_cast<unsigned char>(c.ch & 0xFF), out);
  }
}

bool TermOutput::ambiguous(Cell c) {
  if (!wide(c)) return false;
  if (ambiguous_.empty()) ambiguous_.assign(1 << 16, -1);
  std::int8_t& known = ambiguous_[c.ch];
  if (known < 0) {
    // What the terminal is sent, in Unicode: a GBK terminal (luit, a
    // Chinese locale) draws the character as its Unicode width too.
    std::string u;
    if (transcode_) glyph(c, u);
    else gbk::pair_to_utf8(static_cast<unsigned char>(c.ch >> 8), static_cast<unsigned char>(c.ch & 0xFF), u);
    known = always_wide(code_point(u)) ? 0 : 1;
  }
  return known == 1;
}

int TermOutput::text_cost(Cell c) {
  if (c.ch == kRight || ambiguous(c)) return -1;
  if (!wide(c)) return 1;
  return transcode_ ? 3 : 2;
}

void TermOutput::set_sgr(int attr, bool blank) {
  if (blank) {
    if (t_attr_ >= 0 && (t_attr_ & 0xF0) == (attr & 0xF0)) return;
    Seq best = sgr_change(t_attr_, attr, own_colours_);
    int keep_fg = t_attr_ >= 0 ? (t_attr_ & 0x0F) | (attr & 0xF0) : attr;
    Seq other = sgr_change(t_attr_, keep_fg, own_colours_);
    if (other.n < best.n) best = other, attr = keep_fg;
    ctl(best.view());
    t_attr_ = attr;
    return;
  }
  if (t_attr_ == attr) return;
  ctl(sgr_change(t_attr_, attr, own_colours_).view());
  t_attr_ = attr;
}

void TermOutput::move(int r, int c) {
  if (t_row_ == r && t_col_ == c && !t_wrap_) return;
  Seq best;
  best.put('\x1b');
  best.put('[');
  if (r != 0 || c != 0) best.num(r + 1);
  if (c != 0) best.put(';'), best.num(c + 1);
  best.put('H');
  // Cells already right on the terminal, written again in the colour in
  // force, move the cursor right for what they cost.
  auto overwrite = [&](int from, Seq& s) {
    const Cell *n = next_.row(r), *sh = shown_.row(r);
    if (n[from].ch == kRight) return false;
    std::size_t budget = best.n;
    for (int k = from; k < c;) {
      Cell cell = n[k];
      int cost = text_cost(cell);
      bool same_look = cell.ch == ' ' ? (cell.attr & 0xF0) == (t_attr_ & 0xF0) : cell.attr == t_attr_;
      if (!(cell == sh[k]) || cost < 0 || t_attr_ < 0 || !same_look || s.n + static_cast<std::size_t>(cost) >= budget)
        return false;
      utf8_.clear();
      glyph(cell, utf8_);
      for (char b : utf8_) s.put(b);
      k += wide(cell) ? 2 : 1;
    }
    return true;
  };
  auto consider = [&](const Seq& s) {
    if (s.n < best.n) best = s;
  };
  Seq v;  // the row, keeping the column
  int dr = r - t_row_;
  if (dr > 0 && dr <= 3) v.put('\n', dr);
  if (dr > 3) v.csi(dr, 'B');
  if (dr < 0) v.csi(-dr, 'A');
  bool col_known = t_col_ >= 0 && !t_wrap_;
  if (col_known) {
    int dc = c - t_col_;
    if (dc == 0) consider(v);
    if (dc > 0) {
      Seq s = v;
      s.csi(dc, 'C');
      consider(s);
      s = v;
      if (overwrite(t_col_, s)) consider(s);
    }
    if (dc < 0) {
      Seq s = v;
      if (-dc <= 3) s.put('\b', -dc);
      else s.csi(-dc, 'D');
      consider(s);
    }
  }
  Seq s = v;
  s.put('\r');
  if (c == 0) {
    consider(s);
  } else {
    Seq right = s;
    right.csi(c, 'C');
    consider(right);
    if (overwrite(0, s)) consider(s);
  }
  Seq g = v;
  g.csi(c + 1, 'G');
  consider(g);
  ctl(best.view());
  t_row_ = r;
  t_col_ = c;
  t_wrap_ = false;
}

void TermOutput::send_cell(int r, int c) {
  Cell cell = next_.row(r)[c];
  int w = wide(cell) ? 2 : 1;
  bool unsure = ambiguous(cell);
  if (unsure && w == 2) {
    // Shown one cell wide, it would leave its right cell as it was: blank
    // that first.
    move(r, c + 1);
    set_sgr(cell.attr, true);
    ctl(" ");
    t_col_ = c + 2;
    if (t_col_ >= cols_) t_col_ = cols_ - 1, t_wrap_ = true;
  }
  // Right after a character in the last column the next one goes on the
  // next row by itself.
  bool wraps = t_wrap_ && c == 0 && r == t_row_ + 1 && t_col_ == cols_ - 1;
  if (!wraps) move(r, c);
  set_sgr(cell.attr, cell.ch == ' ');
  glyph(cell, out_);
  shown_.put(r, c, cell, unknown());
  t_row_ = r;
  t_col_ = c + w;
  t_wrap_ = false;
  if (t_col_ >= cols_) t_col_ = cols_ - 1, t_wrap_ = true;
  if (unsure) t_col_ = -1, t_wrap_ = false;  // where the terminal put the cursor is not known
}

void TermOutput::shift_row(int r, int a) {
  const Cell* n = next_.row(r);
  Cell* sh = shown_.row(r);
  int tail = cols_;  // from here on the row is plain blank: one erase
  while (tail > a && n[tail - 1] == Cell{}) --tail;
  // About the bytes that write the row from `a` on once k cells are gone
  // (the cursor at `a`, or `at_a` false: left of it), or `limit` once it is
  // clear they come to that much.
  auto cost = [&](int k, bool at_a, int limit) {
    int bytes = 0;
    bool in_run = at_a;
    for (int c = a; c < cols_ && bytes < limit; ++c) {
      Cell was = c + k < cols_ ? sh[c + k] : Cell{};
      if (n[c] == was) {
        in_run = false;
        continue;
      }
      if (!in_run) bytes += 4;  // a move to the run
      in_run = true;
      if (c >= tail) return bytes + 3;  // erased to the end
      if (n[c].ch != kRight) bytes += wide(n[c]) ? 3 : 1;
    }
    return std::min(bytes, limit);
  };
  // kitty 0.26.5 loses a wide character that a deletion slides into the
  // cursor's column (xterm, tmux, xterm.js and libvterm keep it; the wide
  // characters further on move right everywhere). Where the cells left of
  // `a` repeat k cells on (blanks before a pillar, mostly), the deletion
  // starts there instead: the row ends the same, and what lands in the
  // cursor's column is no wide character. Otherwise the wide character is
  // written again after the deletion (3 bytes). The same on every terminal.
  auto slide = [&](int k) {
    for (int p = a - 1; p >= 0 && sh[p] == sh[p + k]; --p)
      if (sh[p].ch != kRight && sh[p + k].ch != kRight && !wide(sh[p + k])) return p;
    return -1;
  };
  constexpr int kDeletion = 4;
  int best = 0, best_cost = cost(0, true, cols_ * 4), best_at = a;
  for (int k = 1; k <= 2 && best_cost > kDeletion; ++k) {
    if (a + k >= cols_ || sh[a].ch == kRight || sh[a + k].ch == kRight) continue;
    int at = a, again = 0;
    if (wide(sh[a + k])) {
      at = slide(k);
      if (at < 0) at = a, again = 3;
    }
    int c = cost(k, at == a, best_cost - kDeletion - again) + kDeletion + again;
    if (c < best_cost) best = k, best_cost = c, best_at = at;
  }
  if (best == 0) return;
  move(r, best_at);
  set_sgr(7, true);  // the cells coming in at the right take the background in force
  Seq dch;
  dch.csi(best, 'P');
  ctl(dch.view());
  std::copy(sh + best_at + best, sh + cols_, sh + best_at);
  std::fill(sh + cols_ - best, sh + cols_, Cell{});
  if (wide(sh[best_at])) sh[best_at] = sh[best_at + 1] = unknown();  // written again by the row's diff
}

void TermOutput::diff_row(int r, bool rest_blank) {
  const Cell* n = next_.row(r);
  const Cell* sh = shown_.row(r);  // (cells change in it, the row stays where it is)
  int first = 0;
  while (first < cols_ && n[first] == sh[first]) ++first;
  if (first == cols_) return;
  ++rows_sent_;
  shift_row(r, first);
  int tail = cols_;  // from here on the row is plain blank
  while (tail > 0 && n[tail - 1] == Cell{}) --tail;
  for (int c = 0; c < cols_;) {
    if (n[c] == sh[c]) {
      ++c;
      continue;
    }
    if (c >= tail) {
      int last = cols_ - 1;
      while (n[last] == sh[last]) --last;
      bool below = rest_blank && r + 1 <= shown_last_;
      if (below || last - c + 1 > 3) {  // an erase is cheaper than blanks
        move(r, c);
        set_sgr(7, true);
        ctl(below ? "\x1b[J" : "\x1b[K");
        shown_.blank_from(r, c);
        if (below) {
          bare_ = false;  // every row below goes: a screen's worth of change
          for (int k = r + 1; k < rows_; ++k) shown_.blank_from(k, 0);
          shown_last_ = r;
        }
        return;
      }
    }
    send_cell(r, c);
    c += wide(n[c]) ? 2 : 1;
  }
}

void TermOutput::send_frame() {
  bool all = !valid_;  // every row compared, not only those written since the last take
  if (!valid_) {
    shown_.reset(rows_, cols_);
    ctl(sgr(7, own_colours_ ? Colours::terminal : Colours::console));  // the erase fills with its background
    ctl("\x1b[H\x1b[J");
    t_attr_ = 7;
    t_row_ = t_col_ = 0;
    t_wrap_ = false;
    t_visible_ = -1;
    valid_ = true;
    bare_ = false;
  } else if (frame_scrolls_ > 0 && frame_scrolls_ < rows_) {
    // The game's text scrolled: if the terminal's rows, scrolled as far,
    // match more of the frame, scroll them there first.
    all = true;
    int k = frame_scrolls_, same = 0, same_scrolled = 0;
    auto equal = [&](const Cell* a, const Cell* b) { return std::equal(a, a + cols_, b); };
    for (int r = 0; r < rows_; ++r) same += equal(next_.row(r), shown_.row(r));
    for (int r = 0; r + k < rows_; ++r) same_scrolled += equal(next_.row(r), shown_.row(r + k));
    if (same_scrolled > same + 1) {
      move(rows_ - 1, t_col_ >= 0 && !t_wrap_ ? t_col_ : 0);
      set_sgr(7, true);  // rows scrolled in take the background in force
      bare_ = false;
      for (int i = 0; i < k; ++i) {
        ctl("\n");
        shown_.scroll();
      }
    }
  }
  frame_scrolls_ = 0;
  if (!visible_ && t_visible_ != 0) {
    ctl("\x1b[?25l");
    t_visible_ = 0;
  }
  bool any = all;  // a row to compare at all
  for (int r = 0; r < rows_ && !any; ++r) any = next_.touched(r);
  if (any) {
    int blank_from = rows_;  // the rows from here on are blank in the frame
    while (blank_from > 0 && next_.blank(blank_from - 1)) --blank_from;
    shown_last_ = rows_ - 1;  // the last row the terminal shows something on
    while (shown_last_ >= 0 && shown_.blank(shown_last_)) --shown_last_;
    // A row not written since the last take is as the terminal shows it.
    for (int r = 0; r < rows_; ++r)
      if ((all || next_.touched(r)) && !next_.same_row(r, shown_)) diff_row(r, r + 1 >= blank_from);
    next_.untouch();
  }
  if (visible_) {
    Pos p{row_, col_};
    if (col_ >= cols_) p = row_ + 1 < rows_ ? Pos{row_ + 1, 0} : Pos{row_, cols_ - 1};
    move(p.row, p.col);
  }
  if (visible_ && t_visible_ != 1) {
    ctl("\x1b[?25h");
    t_visible_ = 1;
  }
}

void TermOutput::take(std::string& frame) {
  out_.clear();
  rows_sent_ = 0;
  bare_ = true;
  send_frame();
  if (out_.empty()) return;
  if (bare_ && rows_sent_ <= kBareRows && out_.size() <= kBareBytes) {
    frame += out_;
    return;
  }
  // A new screen leaves the terminal in the game's colour when that is the
  // plain one: the small frames after it (a step, the next character) write
  // plain text mostly.
  if (attr_ == 7 && t_attr_ != 7) {
    ctl(sgr_change(t_attr_, 7, own_colours_).view());
    t_attr_ = 7;
  }
  frame += kSyncBegin;
  frame += out_;
  frame += kSyncEnd;
}

}  // namespace qw::term
