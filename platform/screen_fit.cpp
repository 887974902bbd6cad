#include "platform/screen_fit.h"

#include "platform/texts.h"

namespace qw {

// One pass over the bytes; the widest line is looked at only where a line
// ends and at the end of the write.
void Extent::add(std::string_view gbk) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(gbk.data());
  const unsigned char* const end = p + gbk.size();
  int line = line_;
  while (p < end) {
    const unsigned char b = *p++;
    if (b >= 0x81 && p < end) {  // a GBK character: two cells
      ++p;
      line += 2;
    } else if (b >= 0x20) {
      ++line;
    } else if (b == '\n' || b == '\r') {
      if (line > widest_) widest_ = line;
      if (b == '\n') ended_ += rows_of(line);
      line = 0;
    } else if (b == '\t') {
      line = (line / 8 + 1) * 8;
    } else {
      ++line;  // shows as one mark
    }
  }
  if (line > widest_) widest_ = line;
  line_ = line;
}

std::string size_line(int need_cols, int need_rows, int cols, int rows) {
  return fill_in(platform_texts().size_line, {std::to_string(need_cols), std::to_string(need_rows), std::to_string(cols),
                                           std::to_string(rows)});
}

}  // namespace qw
