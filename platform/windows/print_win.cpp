// The command line's texts (platform/native.h) on Windows: a console is
// written in UTF-16 (WriteConsoleW), whatever its code page; a pipe or a
// file gets the GBK bytes.
#include <windows.h>

#include <cstdio>

#include "platform/native.h"
#include "platform/text.h"
#include "platform/windows/text_win.h"

namespace qw {

namespace {

bool g_failed[2] = {false, false};

// Writes to the console behind the stream; false when it is no console.
bool to_console(bool err, const std::wstring& text) {
  HANDLE h = GetStdHandle(err ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || h == nullptr || !GetConsoleMode(h, &mode)) return false;
  std::fflush(err ? stderr : stdout);  // what went through the stream first
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(text.size() - done < 8192 ? text.size() - done : 8192);
    if (!WriteConsoleW(h, text.data() + done, want, &wrote, nullptr) || wrote == 0) {
      g_failed[err] = true;
      break;
    }
    done += wrote;
  }
  return true;
}

void to_stream(bool err, std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), err ? stderr : stdout); }

}  // namespace

void print_text(bool err, std::string_view gbk) {
  if (!to_console(err, win::widen(gbk))) to_stream(err, gbk);
}

void print_path(bool err, std::string_view path) {
  const std::string shown = shown_path(path, false);
  if (!to_console(err, win::widen(shown, CP_UTF8))) to_stream(err, shown_path(utf8_to_gbk(path), false));
}

bool printed_all(bool err) {
  std::FILE* f = err ? stderr : stdout;
  return std::fflush(f) == 0 && !std::ferror(f) && !g_failed[err];
}

std::string path_as_gbk(std::string_view path) { return shown_path(utf8_to_gbk(path), false); }

}  // namespace qw
