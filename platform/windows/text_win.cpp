// GBK <-> UTF-8 through the Windows code page tables (code page 936).
#include <windows.h>

#include "platform/text.h"
#include "platform/windows/gbk.h"
#include "platform/windows/text_win.h"

namespace qw {

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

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

std::string gbk_to_utf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  for (size_t i = 0; i < gbk.size();) {
    const auto b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else if (win::is_lead(b) && i + 1 < gbk.size() && win::is_trail(static_cast<unsigned char>(gbk[i + 1]))) {
      if (!convert(win::kGbkCodePage, CP_UTF8, gbk.substr(i, 2), out)) out += kReplacement;
      i += 2;
    } else if (win::is_lead(b) && i + 1 == gbk.size()) {
      ++i;  // a lead byte still waiting for its trail
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

std::string utf8_to_gbk(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + len > utf8.size()) len = utf8.size() - i;
    if (len == 1 && b < 0x80)
      out += static_cast<char>(b);
    else if (!convert(CP_UTF8, win::kGbkCodePage, utf8.substr(i, len), out))
      out += '?';
    i += len;
  }
  return out;
}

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
