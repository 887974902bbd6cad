#include "platform/screen_fit.h"

namespace qw {

namespace {

int rows_of(int cells) { return cells <= Extent::kConsoleCols ? 1 : (cells + Extent::kConsoleCols - 1) / Extent::kConsoleCols; }

}  // namespace

void Extent::add(std::string_view gbk) {
  for (std::size_t i = 0; i < gbk.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(gbk[i]);
    if (b == '\n') {
      ended_ += rows_of(line_);
      line_ = 0;
      continue;
    }
    if (b == '\r') {
      line_ = 0;
      continue;
    }
    if (b == '\t') {
      line_ = (line_ / 8 + 1) * 8;
    } else {
      bool pair = b >= 0x81 && i + 1 < gbk.size();
      line_ += pair ? 2 : 1;
      i += pair ? 1 : 0;
    }
    if (line_ > widest_) widest_ = line_;
  }
}

int Extent::rows() const { return ended_ + rows_of(line_); }

std::string size_line(int need_cols, int need_rows, int cols, int rows) {
  return "终端窗口太小:这个画面需要 " + std::to_string(need_cols) + " 列 x " + std::to_string(need_rows) + " 行,现在是 " +
         std::to_string(cols) + " 列 x " + std::to_string(rows) + " 行.请把窗口调大.";
}

}  // namespace qw
