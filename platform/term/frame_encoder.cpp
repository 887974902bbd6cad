#include "platform/term/frame_encoder.h"

#include <algorithm>

#include "platform/term/cell_width.h"
#include "platform/gbk_char.h"

namespace qw::term {

namespace {
constexpr const char* kSyncBegin = "\x1b[?2026h";
constexpr const char* kSyncEnd = "\x1b[?2026l";
}  // namespace

void FrameEncoder::encode(Grid& next, const Cursor& cursor, std::string& frame) {
  next_ = &next;
  rows_ = next.rows();
  cols_ = next.cols();
  out_.clear();
  rows_changed_ = 0;
  bare_ = true;
  send_frame(cursor);
  next_ = nullptr;
  if (out_.empty()) return;
  if (bare_ && rows_changed_ <= kBareRows && out_.size() <= kBareBytes) {
    frame += out_;
    return;
  }
  // A new screen leaves the terminal in the game's colour when that is the
  // plain one: the small frames after it (a step, the next character) write
  // plain text mostly.
  if (cursor.attr == 7 && attr_ != 7) {
    ctl(sgr_change(attr_, 7, colours_).view());
    attr_ = 7;
  }
  frame += kSyncBegin;
  frame += out_;
  frame += kSyncEnd;
}

void FrameEncoder::glyph(Cell c, std::string& out) const {
  if (c.ch == kMark) {
    out += '?';
  } else if (!is_wide(c)) {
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

bool FrameEncoder::ambiguous(Cell c) {
  if (!is_wide(c)) return false;
  if (ambiguous_.empty()) ambiguous_.assign(1 << 16, -1);
  std::int8_t& known = ambiguous_[c.ch];
  if (known < 0) {
    // What the terminal is sent, in Unicode: a GBK terminal (luit, a
    // Chinese locale) draws the character as its Unicode width too.
    std::string u;
    if (transcode_) glyph(c, u);
    else gbk::pair_to_utf8(static_cast<unsigned char>(c.ch >> 8), static_cast<unsigned char>(c.ch & 0xFF), u);
    known = always_wide(u) ? 0 : 1;
  }
  return known == 1;
}

int FrameEncoder::text_cost(Cell c) {
  if (c.ch == kRightHalf || ambiguous(c)) return -1;
  if (!is_wide(c)) return 1;
  return transcode_ ? 3 : 2;
}

void FrameEncoder::set_sgr(int attr, bool blank) {
  if (blank) {
    if (attr_ >= 0 && (attr_ & 0xF0) == (attr & 0xF0)) return;
    Seq best = sgr_change(attr_, attr, colours_);
    int same_fg = attr_ >= 0 ? (attr_ & 0x0F) | (attr & 0xF0) : attr;
    Seq other = sgr_change(attr_, same_fg, colours_);
    if (other.n < best.n) best = other, attr = same_fg;
    ctl(best.view());
    attr_ = attr;
    return;
  }
  if (attr_ == attr) return;
  ctl(sgr_change(attr_, attr, colours_).view());
  attr_ = attr;
}

void FrameEncoder::move(int r, int c) {
  if (row_ == r && col_ == c && !wrap_pending_) return;
  Seq best;
  best.put('\x1b');
  best.put('[');
  if (r != 0 || c != 0) best.num(r + 1);
  if (c != 0) best.put(';'), best.num(c + 1);
  best.put('H');
  // Cells already right on the terminal, written again in the colour in
  // force, move the cursor right for what they cost.
  auto overwrite = [&](int from, Seq& s) {
    const Cell *n = next_->row(r), *sh = shown_.row(r);
    if (n[from].ch == kRightHalf) return false;
    std::size_t budget = best.n;
    for (int k = from; k < c;) {
      Cell cell = n[k];
      int cost = text_cost(cell);
      bool same_look = cell.ch == ' ' ? (cell.attr & 0xF0) == (attr_ & 0xF0) : cell.attr == attr_;
      if (!(cell == sh[k]) || cost < 0 || attr_ < 0 || !same_look || s.n + static_cast<std::size_t>(cost) >= budget)
        return false;
      glyph_bytes_.clear();
      glyph(cell, glyph_bytes_);
      for (char b : glyph_bytes_) s.put(b);
      k += is_wide(cell) ? 2 : 1;
    }
    return true;
  };
  auto consider = [&](const Seq& s) {
    if (s.n < best.n) best = s;
  };
  Seq v;  // the row, keeping the column
  int dr = r - row_;
  if (dr > 0 && dr <= 3) v.put('\n', dr);
  if (dr > 3) v.csi(dr, 'B');
  if (dr < 0) v.csi(-dr, 'A');
  bool col_known = col_ >= 0 && !wrap_pending_;
  if (col_known) {
    int dc = c - col_;
    if (dc == 0) consider(v);
    if (dc > 0) {
      Seq s = v;
      s.csi(dc, 'C');
      consider(s);
      s = v;
      if (overwrite(col_, s)) consider(s);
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
  row_ = r;
  col_ = c;
  wrap_pending_ = false;
}

void FrameEncoder::send_cell(int r, int c) {
  Cell cell = next_->row(r)[c];
  int w = is_wide(cell) ? 2 : 1;
  bool unsure = ambiguous(cell);
  if (unsure && w == 2) {
    // Shown one cell wide, it would leave its right cell as it was: blank
    // that first.
    move(r, c + 1);
    set_sgr(cell.attr, true);
    ctl(" ");
    col_ = c + 2;
    if (col_ >= cols_) col_ = cols_ - 1, wrap_pending_ = true;
  }
  // Right after a character in the last column the next one goes on the
  // next row by itself.
  bool wraps = wrap_pending_ && c == 0 && r == row_ + 1 && col_ == cols_ - 1;
  if (!wraps) move(r, c);
  set_sgr(cell.attr, cell.ch == ' ');
  glyph(cell, out_);
  shown_.put(r, c, cell, kHalfLost);
  row_ = r;
  col_ = c + w;
  wrap_pending_ = false;
  if (col_ >= cols_) col_ = cols_ - 1, wrap_pending_ = true;
  if (unsure) col_ = -1, wrap_pending_ = false;  // where the terminal put the cursor is not known
}

void FrameEncoder::shift_row(int r, int a) {
  const Cell* n = next_->row(r);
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
      if (n[c].ch != kRightHalf) bytes += is_wide(n[c]) ? 3 : 1;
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
      if (sh[p].ch != kRightHalf && sh[p + k].ch != kRightHalf && !is_wide(sh[p + k])) return p;
    return -1;
  };
  constexpr int kDeletion = 4;
  int best = 0, best_cost = cost(0, true, cols_ * 4), best_at = a;
  for (int k = 1; k <= 2 && best_cost > kDeletion; ++k) {
    if (a + k >= cols_ || sh[a].ch == kRightHalf || sh[a + k].ch == kRightHalf) continue;
    int at = a, again = 0;
    if (is_wide(sh[a + k])) {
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
  if (is_wide(sh[best_at])) sh[best_at] = sh[best_at + 1] = kHalfLost;  // written again by the row's diff
}

void FrameEncoder::diff_row(int r, bool rest_blank) {
  const Cell* n = next_->row(r);
  const Cell* sh = shown_.row(r);  // (cells change in it, the row stays where it is)
  int first = 0;
  while (first < cols_ && n[first] == sh[first]) ++first;
  if (first == cols_) return;
  ++rows_changed_;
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
      bool below = rest_blank && r + 1 <= last_inked_;
      if (below || last - c + 1 > 3) {  // an erase is cheaper than blanks
        move(r, c);
        set_sgr(7, true);
        ctl(below ? "\x1b[J" : "\x1b[K");
        shown_.blank_from(r, c);
        if (below) {
          bare_ = false;  // every row below goes: a screen's worth of change
          for (int k = r + 1; k < rows_; ++k) shown_.blank_from(k, 0);
          last_inked_ = r;
        }
        return;
      }
    }
    send_cell(r, c);
    c += is_wide(n[c]) ? 2 : 1;
  }
}

void FrameEncoder::send_frame(const Cursor& cursor) {
  bool all = !shown_known_;  // every row compared, not only those touched since the last frame
  if (!shown_known_) {
    shown_.reset(rows_, cols_);
    ctl(sgr(7, colours_));  // the erase fills with its background
    ctl("\x1b[H\x1b[J");
    attr_ = 7;
    row_ = col_ = 0;
    wrap_pending_ = false;
    cursor_shown_ = -1;
    shown_known_ = true;
    bare_ = false;
  } else if (cursor.scrolls > 0 && cursor.scrolls < rows_) {
    // The game's text scrolled: if the terminal's rows, scrolled as far,
    // match more of the frame, scroll them there first.
    all = true;
    int k = cursor.scrolls, same = 0, same_scrolled = 0;
    auto equal = [&](const Cell* a, const Cell* b) { return std::equal(a, a + cols_, b); };
    for (int r = 0; r < rows_; ++r) same += equal(next_->row(r), shown_.row(r));
    for (int r = 0; r + k < rows_; ++r) same_scrolled += equal(next_->row(r), shown_.row(r + k));
    if (same_scrolled > same + 1) {
      move(rows_ - 1, col_ >= 0 && !wrap_pending_ ? col_ : 0);
      set_sgr(7, true);  // rows scrolled in take the background in force
      bare_ = false;
      for (int i = 0; i < k; ++i) {
        ctl("\n");
        shown_.scroll();
      }
    }
  }
  if (!cursor.visible && cursor_shown_ != 0) {
    ctl("\x1b[?25l");
    cursor_shown_ = 0;
  }
  if (all || next_->any_touched()) {
    int blank_from = rows_;  // the rows from here on are blank in the frame
    while (blank_from > 0 && next_->blank(blank_from - 1)) --blank_from;
    last_inked_ = rows_ - 1;  // the last row the terminal shows something on
    while (last_inked_ >= 0 && shown_.blank(last_inked_)) --last_inked_;
    // A row not touched since the last frame is as the terminal shows it.
    for (int r = 0; r < rows_; ++r)
      if ((all || next_->touched(r)) && !next_->same_row(r, shown_)) diff_row(r, r + 1 >= blank_from);
    next_->settle();
  }
  if (cursor.visible) {
    Pos p = cursor.at;
    if (p.col >= cols_) p = p.row + 1 < rows_ ? Pos{p.row + 1, 0} : Pos{p.row, cols_ - 1};
    move(p.row, p.col);
  }
  if (cursor.visible && cursor_shown_ != 1) {
    ctl("\x1b[?25h");
    cursor_shown_ = 1;
  }
}

}  // namespace qw::term
