// GBK <-> UTF-8 through the Windows code page tables (code page 936).
#include <windows.h>

#include "platform/gbk_char.h"
#include "platform/windows/code_page.h"
#include "platform/windows/text_win.h"

namespace qw {

namespace {

// One character of `from` (already cut out) in code page `to`; false when
// either table lacks it.
bool convert(UINT from, UINT to, std::string_view in, std::string& out) {
  wchar_t wide[4];
  int n = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), wide, 4);
  if (n <= 0) return false;
  char buf[16];
  BOOL lossy = FALSE;
  // Code page 65001 takes neither flag nor default character.
  const bool utf8 = to == CP_UTF8;
  int m = WideCharToMultiByte(to, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide, n, buf, sizeof buf, nullptr,
                              utf8 ? nullptr : &lossy);
  if (m <= 0 || lossy) return false;
  out.append(buf, m);
  return true;
}

}  // namespace

namespace gbk {

bool pair_to_utf8(unsigned char lead, unsigned char trail, std::string& out) {
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  return convert(win::kGbkCodePage, CP_UTF8, std::string_view(pair, 2), out);
}

bool char_to_gbk(std::string_view utf8_char, std::string& out) {
  return convert(CP_UTF8, win::kGbkCodePage, utf8_char, out);
}

}  // namespace gbk

namespace win {

std::wstring widen(std::string_view text, unsigned code_page) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace win

}  // namespace qw
