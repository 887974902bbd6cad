// platform/files.h on Windows: the executable's path from
// GetModuleFileNameW, the data files beside it, read through a handle that
// must be a disk file.
#include <windows.h>

#include "platform/files.h"
#include "platform/windows/text_win.h"

namespace qw {

namespace {

std::string to_utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

std::string installed_data_dir() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try a longer buffer
  }
  return data_dir_of(to_utf8(path), "");
}

std::optional<std::string> read_regular_file(const std::string& path, std::size_t max) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open; a pipe or
  // device that does is not a disk file.
  HANDLE h = CreateFileW(win::widen(path, CP_UTF8).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return std::nullopt;
  }
  std::string bytes(max, '\0');
  std::size_t got = 0;
  while (got < max) {
    const std::size_t left = max - got;
    const DWORD want = static_cast<DWORD>(left < (1u << 20) ? left : (1u << 20));
    DWORD n = 0;
    if (!ReadFile(h, bytes.data() + got, want, &n, nullptr)) {
      CloseHandle(h);
      return std::nullopt;
    }
    if (n == 0) break;
    got += n;
  }
  CloseHandle(h);
  bytes.resize(got);
  return bytes;
}

}  // namespace qw
