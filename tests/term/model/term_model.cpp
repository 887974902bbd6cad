/*
 * Plays a terminal's output bytes into a grid of cells, so that tests can compare what a player
 * would see. Control passes from feed, which splits the stream into characters, controls and
 * escape sequences, to put, line_feed, csi and sgr, which share the cursor, the current colours
 * and the pending wrap. Whatever is not modelled is added to unknown_ instead of being dropped, so
 * a test can require that it stays empty. A wide character fills two cells, the second holding an
 * empty string, and the code that overwrites or erases cells relies on that mark.
 */
#include "term/model/term_model.h"

#include <algorithm>

namespace qw::term {

namespace {

// ANSI colour numbers to the console's colour bits (blue 1, green 2, red 4).
constexpr int kConsole[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Needs one whole UTF-8 character, since its size alone picks the masks: E4 BD A0 gives 4 << 12 |
// 0x3D << 6 | 0x20 = 0x4F60.
unsigned decode(std::string_view u) {
  auto b = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(u[i])); };
  if (u.size() == 1) return b(0);
  if (u.size() == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (u.size() == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// Cells a character takes on a terminal.
int cells_of(unsigned cp, bool ambiguous_wide) {
  // One broad span with the narrow blocks inside it cut out again.
  bool wide = cp >= 0x2E80 && cp <= 0xFF60 && !(cp >= 0xA4D0 && cp <= 0xABFF) && !(cp >= 0xD7A4 && cp <= 0xF8FF) &&
              !(cp >= 0xFB00 && cp <= 0xFE2F) && !(cp >= 0xFE50 && cp <= 0xFEFF);
  wide = wide || (cp >= 0xFFE0 && cp <= 0xFFE6);
  if (wide) return 2;
  // With ambiguous_wide every other character outside ASCII takes two cells, not just those of
  // ambiguous width.
  return cp >= 0x80 && ambiguous_wide ? 2 : 1;
}

// Expects digits only; an omitted parameter gives the fallback.
int number(std::string_view s, int fallback) {
  if (s.empty()) return fallback;
  int n = 0;
  for (char ch : s) n = n * 10 + (ch - '0');
  return n;
}

}  // namespace

TermModel::TermModel(int rows, int cols, bool ambiguous_wide)
    : rows_(rows), cols_(cols), ambiguous_wide_(ambiguous_wide), cells_(rows, std::vector<Cell>(cols)) {}

// Input may be cut anywhere, even inside a character or an escape sequence: the unfinished tail
// waits in pending_ and is put before the next bytes.
void TermModel::feed(std::string_view bytes) {
  std::string data = pending_ + std::string(bytes);
  pending_.clear();
  std::size_t i = 0;
  while (i < data.size()) {
    unsigned char b = static_cast<unsigned char>(data[i]);
    if (b == 0x1b) {
      if (i + 1 >= data.size()) break;
      if (data[i + 1] != '[') {
        unknown_ += "ESC " + std::string(1, data[i + 1]) + "; ";
        i += 2;
        continue;
      }
      std::size_t j = i + 2;
      while (j < data.size() && !(data[j] >= 0x40 && data[j] <= 0x7E)) ++j;
      // i still points at the ESC here, so the whole sequence is kept and parsed again from its
      // start.
      if (j >= data.size()) break;
      csi(std::string_view(data).substr(i + 2, j - i - 2), data[j]);
      i = j + 1;
    } else if (b == '\r') {
      col_ = 0, wrap_ = false, ++i;
    } else if (b == '\n') {
      line_feed(), ++i;
    } else if (b == '\b') {
      col_ = std::max(0, col_ - 1), wrap_ = false, ++i;
    } else if (b < 0x20 || b == 0x7F) {
      unknown_ += "control " + std::to_string(b) + "; ";
      ++i;
    } else {
      std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
      if (i + len > data.size()) break;
      std::string ch = data.substr(i, len);
      put(ch, cells_of(decode(ch), ambiguous_wide_));
      i += len;
    }
  }
  pending_ = data.substr(i);
}

void TermModel::line_feed() {
  wrap_ = false;
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  // On the last row the cursor stays and the screen moves up; the new row takes the background in
  // force.
  cells_.erase(cells_.begin());
  cells_.emplace_back(cols_, Cell{" ", 7, bg_});
}

void TermModel::put(std::string ch, int width) {
  // The wrap happens only when the next character comes. A wide one also wraps when a single cell
  // is left: on 6 columns at column 5, 5 + 2 > 6, and that last cell keeps what it had.
  if (wrap_ || col_ + width > cols_) {
    col_ = 0;
    line_feed();
  }
  std::vector<Cell>& line = cells_[row_];
  // A wide character loses both halves when either is written over.
  const std::string left = broken_halves_ ? "?" : " ";
  if (line[col_].ch.empty() && col_ > 0) line[col_ - 1] = Cell{left, 7, line[col_ - 1].bg};
  int last = col_ + width - 1;
  // An empty cell just past the written ones is the right half of a character whose left half is
  // being overwritten.
  if (last + 1 < cols_ && line[last + 1].ch.empty()) line[last + 1] = Cell{left, 7, line[last + 1].bg};
  line[col_] = Cell{std::move(ch), fg_, bg_};
  if (width == 2) line[col_ + 1] = Cell{"", fg_, bg_};
  col_ += width;
  // A full row leaves the cursor on its last column with the wrap pending, so a row filled exactly
  // does not scroll the screen yet.
  if (col_ >= cols_) col_ = cols_ - 1, wrap_ = true;
}

void TermModel::erase(int row, int from, int to) {
  for (int c = from; c < to; ++c) cells_[row][c] = Cell{" ", 7, bg_};
}

void TermModel::csi(std::string_view params, char final) {
  if (!params.empty() && params[0] == '?') {
    if (params == "?25" && (final == 'h' || final == 'l')) visible_ = final == 'h';
    else if (!((params == "?2026" || params == "?1049") && (final == 'h' || final == 'l')))
      unknown_ += "CSI " + std::string(params) + final + "; ";
    return;
  }
  // Leaves before wrap_ is reset: a colour change between two characters must not cancel a pending
  // wrap.
  if (final == 'm') return sgr(params);
  std::size_t semi = params.find(';');
  int a = number(params.substr(0, semi), 0);
  int b = semi == std::string_view::npos ? 0 : number(params.substr(semi + 1), 0);
  // For counts and positions a missing or zero parameter means 1, while K and J read a itself,
  // where 0 is a mode.
  int n = std::max(1, a);
  wrap_ = false;
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::clamp(std::max(1, a) - 1, 0, rows_ - 1);
      col_ = std::clamp(std::max(1, b) - 1, 0, cols_ - 1);
      break;
    case 'A': row_ = std::max(0, row_ - n); break;
    case 'B': row_ = std::min(rows_ - 1, row_ + n); break;
    case 'C': col_ = std::min(cols_ - 1, col_ + n); break;
    case 'D': col_ = std::max(0, col_ - n); break;
    case 'G': col_ = std::clamp(n - 1, 0, cols_ - 1); break;
    case 'd': row_ = std::clamp(n - 1, 0, rows_ - 1); break;
    // Deleting pulls the rest of the row left and fills its end with blanks: "abcdef" at column 1
    // with n = 2 becomes "adef" and two blanks.
    case 'P': {
      std::vector<Cell>& line = cells_[row_];
      int k = std::min(n, cols_ - col_);
      line.erase(line.begin() + col_, line.begin() + col_ + k);
      line.insert(line.end(), static_cast<std::size_t>(k), Cell{" ", 7, bg_});
      if (lose_wide_ && col_ + 1 < cols_ && line[col_ + 1].ch.empty())
        line[col_] = line[col_ + 1] = Cell{" ", 7, line[col_].bg};
      break;
    }
    case 'K':
      if (a != 0) unknown_ += "EL " + std::to_string(a) + "; ";
      // Erasing from the right half of a wide character blanks its left half too, which lies
      // before the erased range.
      if (col_ > 0 && cells_[row_][col_].ch.empty()) cells_[row_][col_ - 1] = Cell{" ", 7, cells_[row_][col_ - 1].bg};
      erase(row_, col_, cols_);
      break;
    case 'J':
      if (a == 2) {
        for (int r = 0; r < rows_; ++r) erase(r, 0, cols_);
      } else {
        if (a != 0) unknown_ += "ED " + std::to_string(a) + "; ";
        erase(row_, col_, cols_);
        for (int r = row_ + 1; r < rows_; ++r) erase(r, 0, cols_);
      }
      break;
    default:
      unknown_ += "CSI " + std::string(params) + final + "; ";
  }
}

void TermModel::sgr(std::string_view params) {
  for (std::size_t at = 0;;) {
    std::size_t semi = params.find(';', at);
    int p = number(params.substr(at, semi == std::string_view::npos ? std::string_view::npos : semi - at), 0);
    // An empty parameter list also lands here, as number gives 0 for it.
    if (p == 0) fg_ = bg_ = kDefault;
    else if (p >= 30 && p <= 37) fg_ = kConsole[p - 30];
    else if (p >= 90 && p <= 97) fg_ = kConsole[p - 90] | 8;
    else if (p == 39) fg_ = kDefault;
    else if (p >= 40 && p <= 47) bg_ = kConsole[p - 40];
    else if (p >= 100 && p <= 107) bg_ = kConsole[p - 100] | 8;
    else if (p == 49) bg_ = kDefault;
    else unknown_ += "SGR " + std::to_string(p) + "; ";
    if (semi == std::string_view::npos) break;
    at = semi + 1;
  }
}

std::string TermModel::text(int row) const {
  std::string s;
  for (const Cell& c : cells_[row]) s += c.ch;
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

int TermModel::attr(int row, int col) const {
  const Cell& c = cells_[row][col];
  // A blank shows no foreground, so it counts as 7 whatever it was written with: on background 1
  // it is 0x17. Cells that look alike then compare equal.
  int fg = c.ch == " " || c.fg == kDefault ? 7 : c.fg;
  return fg | (c.bg == kDefault ? 0 : c.bg) << 4;
}

bool TermModel::terminal_colour(int row, int col) const {
  const Cell& c = cells_[row][col];
  // Kept apart from attr, which maps a default colour to 7 or 0 and so cannot tell it from the
  // same colour set explicitly.
  return c.bg == kDefault || (c.ch != " " && c.fg == kDefault);
}

// Both models must have the same size, as this one's bounds index the other's cells.
bool TermModel::same_cells(const TermModel& o) const {
  for (int r = 0; r < rows_; ++r)
    for (int c = 0; c < cols_; ++c)
      if (cells_[r][c].ch != o.cells_[r][c].ch || attr(r, c) != o.attr(r, c) ||
          terminal_colour(r, c) != o.terminal_colour(r, c))
        return false;
  return true;
}

std::string TermModel::dump() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) {
    out += text(r);
    out += "  |";
    int last = -1;
    for (int c = 0; c < cols_; ++c) {
      // Bit 0x100 lies above the attribute's eight bits, so a change in either starts a new
      // "column:attribute" entry; equal neighbours are folded into one.
      int look = attr(r, c) | (terminal_colour(r, c) ? 0x100 : 0);  // "t": the terminal's own colour
      if (look == last) continue;
      last = look;
      out += ' ' + std::to_string(c) + ':' + std::to_string(look & 0xFF) + (look & 0x100 ? "t" : "");
    }
    out += '\n';
  }
  return out;
}

}  // namespace qw::term
