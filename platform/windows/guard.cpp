#include "platform/windows/guard.h"

namespace qw::win {

ConsoleGuard::ConsoleGuard(ConsoleApi& api) : api_(api) {
  have_attr_ = api_.attr(&attr_);
  have_cursor_ = api_.cursor(&cursor_);
  have_mode_ = api_.input_mode(&mode_);
  // A code page is put back only if it was really changed: a console that
  // refuses 936 keeps its own and nothing needs restoring.
  if (api_.output_cp(&out_cp_) && out_cp_ != kGbkCodePage) have_out_cp_ = api_.set_output_cp(kGbkCodePage);
  if (api_.input_cp(&in_cp_) && in_cp_ != kGbkCodePage) have_in_cp_ = api_.set_input_cp(kGbkCodePage);
  play();
}

void ConsoleGuard::mode(bool line) {
  if (have_mode_ && !restored_.load()) api_.set_input_mode(line ? line_mode(mode_) : play_mode(mode_));
}

void ConsoleGuard::restore() {
  if (restored_.exchange(true)) return;
  if (have_attr_) api_.set_attr(attr_);
  if (have_cursor_) api_.set_cursor(cursor_);
  if (have_mode_) api_.set_input_mode(mode_);
  if (have_in_cp_) api_.set_input_cp(in_cp_);
  if (have_out_cp_) api_.set_output_cp(out_cp_);
}

}  // namespace qw::win
