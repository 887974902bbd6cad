#include "support/maze_screen.h"

namespace qw::testing {

MazeScreen::MazeScreen(const Screen& screen, int rows, int cols, const Legend& legend) : rows_(rows), cols_(cols) {
  const std::string text = screen.text();
  // Where each line starts; a line is a grid row only when a line break ends
  // it, so the rest after the last break is never one.
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  const std::size_t ended = starts.size() - 1;  // lines with their break
  const std::size_t width = 2 * static_cast<std::size_t>(cols);
  auto grid_wide = [&](std::size_t line) { return starts[line + 1] - starts[line] - 1 == width; };

  std::size_t first = 0, run = 0;
  for (std::size_t line = 0; line < ended && run < static_cast<std::size_t>(rows); ++line) {
    if (!grid_wide(line)) {
      run = 0;
      continue;
    }
    if (run++ == 0) first = line;
  }
  if (rows <= 0 || run < static_cast<std::size_t>(rows)) return;
  // Extend the run to its end: the grid is its last `rows` lines.
  std::size_t end = first + run;
  while (end < ended && grid_wide(end)) ++end;
  first = end - rows;

  std::vector<int> attr_of_byte;
  attr_of_byte.reserve(text.size());
  for (const Piece& p : screen.pieces) attr_of_byte.insert(attr_of_byte.end(), p.text.size(), p.attr);

  std::vector<std::string> grid, picture;
  std::vector<int> attrs;
  for (std::size_t line = first; line < end; ++line) {
    grid.push_back(text.substr(starts[line], width));
    std::string letters;
    for (int c = 0; c < cols; ++c) {
      attrs.push_back(attr_of_byte[starts[line] + 2 * c]);
      if (legend.empty()) continue;
      const std::string glyph = grid.back().substr(2 * c, 2);
      char letter = 0;
      for (const auto& [g, l] : legend)
        if (g == glyph) letter = l;
      if (letter == 0) return;  // not a maze in these glyphs
      letters += letter;
    }
    if (!legend.empty()) picture.push_back(letters);
  }
  for (std::size_t line = 0; line < first; ++line)
    status_.push_back(text.substr(starts[line], starts[line + 1] - starts[line] - 1));
  grid_ = std::move(grid);
  attrs_ = std::move(attrs);
  picture_ = std::move(picture);
  below_ = text.substr(starts[end]);
}

std::string MazeScreen::at(int r, int c) const { return inside(r, c) ? grid_[r].substr(2 * c, 2) : std::string(); }

int MazeScreen::attr(int r, int c) const { return inside(r, c) ? attrs_[r * cols_ + c] : -1; }

std::vector<Cell> MazeScreen::find(std::string_view glyph, int attr) const {
  std::vector<Cell> out;
  for (int r = 0; found() && r < rows_; ++r)
    for (int c = 0; c < cols_; ++c)
      if (grid_[r].compare(2 * c, 2, glyph) == 0 && (attr < 0 || this->attr(r, c) == attr)) out.push_back({r, c});
  return out;
}

Cell MazeScreen::first(std::string_view glyph) const {
  const std::vector<Cell> all = find(glyph);
  return all.empty() ? Cell{-1, -1} : all.front();
}

int MazeScreen::count(std::string_view glyph) const { return static_cast<int>(find(glyph).size()); }

int MazeScreen::count_not(std::string_view glyph) const { return found() ? rows_ * cols_ - count(glyph) : 0; }

Cell MazeScreen::player() const {
  const std::vector<Cell> all = find("我");
  return all.size() == 1 ? all.front() : Cell{-1, -1};
}

std::vector<MazeScreen> mazes(const Script& s, int rows, int cols, const Legend& legend) {
  std::vector<MazeScreen> out;
  for (const Screen& screen : s.screens())
    if (MazeScreen m(screen, rows, cols, legend); m.found()) out.push_back(std::move(m));
  return out;
}

std::vector<std::string> MazeScreen::painted(const std::vector<Paint>& paints) const {
  std::vector<std::string> out;
  if (!found()) return out;
  for (int r = 0; r < rows_; ++r) {
    std::string row;
    for (int c = 0; c < cols_; ++c) {
      char letter = '?';
      for (const Paint& p : paints) {
        if (at(r, c) == p.glyph && (p.attr < 0 || attr(r, c) == p.attr)) {
          letter = p.letter;
          break;
        }
      }
      row += letter;
    }
    out.push_back(row);
  }
  return out;
}

}  // namespace qw::testing
