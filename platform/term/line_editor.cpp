#include "platform/term/line_editor.h"

#include "platform/gbk_char.h"

namespace qw::term {

namespace {

// One whole character: printable ASCII, or a GBK lead byte and its trail.
bool one_character(std::string_view t) {
  if (t.size() == 1) return t[0] >= 0x20 && t[0] < 0x7F;
  return t.size() == 2 && gbk::is_lead(static_cast<unsigned char>(t[0])) &&
         gbk::is_trail(static_cast<unsigned char>(t[1]));
}

}  // namespace

void LineEditor::begin(LineEcho* echo) {
  line_.clear();
  cursor_ = 0;
  ended_ = false;
  echo_ = echo;
  shown_.clear();
  shown_cursor_ = 0;
  closed_ = false;
  if (echo_) {
    echo_->scrolled();  // what scrolled before belongs to the prompt
    start_ = end_ = echo_->pos();
  }
}

std::size_t LineEditor::prev(std::size_t at) const {
  // GBK cannot be read backwards (a trail byte can look like a lead): walk
  // from the start. The line is bounded, so this stays cheap.
  std::size_t i = 0, last = 0;
  while (i < at) {
    last = i;
    i = next(i);
  }
  return last;
}

std::size_t LineEditor::next(std::size_t at) const {
  bool pair = gbk::is_lead(static_cast<unsigned char>(line_[at])) && at + 1 < line_.size();
  return at + (pair ? 2 : 1);
}

bool LineEditor::feed(const Input& in) {
  if (ended_) return false;
  if (in.type == Input::text) {
    std::string_view t = in.typed();
    if (!one_character(t) || line_.size() + t.size() > max_) return false;
    // (Built anew rather than insert(): GCC 12 warns wrongly on an insert.)
    std::string after = line_.substr(cursor_);
    line_.resize(cursor_);
    line_.append(t);
    line_.append(after);
    cursor_ += t.size();
    return false;
  }
  if (in.type != Input::key || in.event == Input::release || in.ctrl) return false;
  switch (in.vk) {
    case kVkLeft:
      if (cursor_ > 0) cursor_ = prev(cursor_);
      break;
    case kVkRight:
      if (cursor_ < line_.size()) cursor_ = next(cursor_);
      break;
    case kVkHome:
      cursor_ = 0;
      break;
    case kVkEnd:
      cursor_ = line_.size();
      break;
    case kVkBack:
      if (cursor_ > 0) {
        std::size_t from = prev(cursor_);
        line_.erase(from, cursor_ - from);
        cursor_ = from;
      }
      break;
    case kVkDelete:
      if (cursor_ < line_.size()) line_.erase(cursor_, next(cursor_) - cursor_);
      break;
    case kVkEscape:
      line_.clear();
      cursor_ = 0;
      break;
    case kVkReturn:
      ended_ = true;
      return true;
    default:
      break;
  }
  return false;
}

void LineEditor::adjust(int rows) {
  start_.row -= rows;
  end_.row -= rows;
}

void LineEditor::render() {
  if (!echo_ || closed_) return;
  adjust(echo_->scrolled());
  const std::size_t cursor = ended_ ? line_.size() : cursor_;
  const bool same = line_ == shown_ && cursor == shown_cursor_;
  const bool appended = line_.size() >= shown_.size() && line_.compare(0, shown_.size(), shown_) == 0 &&
                        shown_cursor_ == shown_.size() && cursor == line_.size();
  if (same) {
    // nothing to do
  } else if (appended) {
    echo_->write(std::string_view(line_).substr(shown_.size()));
    adjust(echo_->scrolled());
    end_ = echo_->pos();
  } else {
    // Rewrite from the start; what is left of a longer old line is erased.
    echo_->move_to(start_);
    echo_->write(std::string_view(line_).substr(0, cursor));
    adjust(echo_->scrolled());
    LineEcho::Cell at = echo_->pos();
    echo_->write(std::string_view(line_).substr(cursor));
    int s = echo_->scrolled();
    adjust(s);
    at.row -= s;
    LineEcho::Cell end = echo_->pos();
    echo_->erase_to_end();
    // Erasing the rows below leaves the cursor there: bring it back, also
    // when it belongs at the end.
    const bool below = end_.row > end.row;
    for (int row = end.row + 1; row <= end_.row; ++row) {
      echo_->move_to({row, 0});
      echo_->erase_to_end();
    }
    end_ = end;
    if (!(at == end) || below) echo_->move_to(at);
  }
  shown_ = line_;
  shown_cursor_ = cursor;
  if (ended_) {
    echo_->write("\n");
    closed_ = true;
  }
}

}  // namespace qw::term
