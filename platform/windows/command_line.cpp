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

std::vector<std::wstring> curl_args(const std::wstring& url, const DownloadLimits& limits) {
  return {L"--disable",  // no _curlrc: these arguments are all that count
          L"--silent",
          L"--fail",
          L"--proto",
          L"=http,https",
          L"--connect-timeout",
          L"3",
          L"--max-time",
          std::to_wstring(limits.max_seconds),
          // Stops at once a transfer whose announced size is too big; one
          // that announces none is stopped by the game as it passes the cap.
          L"--max-filesize",
          std::to_wstring(limits.max_bytes),
          L"--url",
          url};
}

bool is_web_address(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != scheme[i]) return false;
    }
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

}  // namespace qw::win
