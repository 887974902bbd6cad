#include "platform/windows/command_line.h"

namespace qw::win {

std::wstring quote_arg(std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) return std::wstring(arg);
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t ch : arg) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each one is doubled and
    // the quote itself escaped.
    if (ch == L'"') out.append(2 * backslashes + 1, L'\\');
    else out.append(backslashes, L'\\');
    backslashes = 0;
    out += ch;
  }
  out.append(2 * backslashes, L'\\');  // before the closing quote
  out += L'"';
  return out;
}

std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& args) {
  // The program's own name is split by simpler rules (no escapes); a Windows
  // path cannot hold a quote, so plain quotes suffice.
  std::wstring line = L"\"" + std::wstring(program) + L"\"";
  for (const auto& a : args) line += L" " + quote_arg(a);
  return line;
}

}  // namespace qw::win
