// The command line's texts (platform/native.h) on POSIX systems and in the
// page: converted for the terminal's locale.
#include <cstdio>

#include "platform/native.h"
#include "platform/posix/charset.h"
#include "platform/text.h"

namespace qw {

void print_text(bool err, std::string_view gbk) {
  const std::string text = term::for_terminal(gbk);
  std::fwrite(text.data(), 1, text.size(), err ? stderr : stdout);
}

void print_path(bool err, std::string_view path) {
  const std::string text = shown_path(path, !term::locale_is_gbk());
  std::fwrite(text.data(), 1, text.size(), err ? stderr : stdout);
}

bool printed_all(bool err) {
  std::FILE* f = err ? stderr : stdout;
  return std::fflush(f) == 0 && !std::ferror(f);
}

std::string path_as_gbk(std::string_view path) {
  return shown_path(term::locale_is_gbk() ? std::string(path) : utf8_to_gbk(path), false);
}

}  // namespace qw
