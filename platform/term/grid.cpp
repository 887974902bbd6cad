#include "platform/term/grid.h"

#include <algorithm>

namespace qw::term {

namespace {
// Blanking cells is a copy from a row of blanks, and a blank row is found by
// comparing with it.
const Cell kBlanks[kMaxCols] = {};
}  // namespace

void Grid::blank_cells(Cell* at, int n) {
  std::memcpy(static_cast<void*>(at), kBlanks, static_cast<std::size_t>(n) * sizeof(Cell));
}

void Grid::reset(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  top_ = 0;
  cells_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), Cell{});
  flags_.assign(static_cast<std::size_t>(rows), kTouched);
}

void Grid::resize(int rows, int cols) {
  Grid old = *this;
  reset(rows, cols);
  for (int r = 0; r < std::min(rows, old.rows_); ++r) {
    int n = std::min(cols, old.cols_);
    if (n < old.cols_ && n > 0 && is_wide(old.row(r)[n - 1])) --n;  // no half character at the new edge
    std::copy(old.row(r), old.row(r) + n, row(r));
    mark(r);
  }
}

void Grid::clear() {
  for (int r = 0; r < rows_; ++r) {
    std::uint8_t& f = flags_[index(r)];
    if ((f & kInked) == 0) continue;
    blank_cells(row(r), cols_);
    f = kTouched;
  }
}

bool Grid::any_touched() const {
  return std::any_of(flags_.begin(), flags_.end(), [](std::uint8_t f) { return (f & kTouched) != 0; });
}

void Grid::settle() {
  for (std::uint8_t& f : flags_) f &= static_cast<std::uint8_t>(~kTouched);
}

bool Grid::blank(int r) const {
  if ((flags_[index(r)] & kInked) == 0) return true;
  const Cell* line = row(r);
  return std::memcmp(line, kBlanks, static_cast<std::size_t>(cols_) * sizeof(Cell)) == 0;
}

bool Grid::same_row(int r, const Grid& o) const {
  return std::memcmp(row(r), o.row(r), static_cast<std::size_t>(cols_) * sizeof(Cell)) == 0;
}

void Grid::scroll() {
  blank_cells(row(0), cols_);
  flags_[index(0)] = 0;
  top_ = (top_ + 1) % rows_;
  for (std::uint8_t& f : flags_) f |= kTouched;  // every row shows another one now
}

void Grid::blank_from(int r, int c) {
  Cell* line = row(r);
  if (c > 0 && line[c].ch == kRightHalf) line[c - 1] = Cell{};
  blank_cells(line + c, cols_ - c);
  flags_[index(r)] = c == 0 ? kTouched : kTouched | kInked;
}

void Grid::put(int r, int c, Cell ch, Cell vacated) {
  put_in(row(r), cols_, c, ch, vacated);
  mark(r);
}

}  // namespace qw::term
