// platform/files.h on Windows: the executable's path from
// GetModuleFileNameW, the data files beside it, read through a handle that
// must be a disk file; replace_file() with CreateFileW(CREATE_NEW) for the
// temporary file and MoveFileExW to put it in place.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <string>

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

std::string executable_path() {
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
  return to_utf8(path);
}

namespace {

// The disk file at `path` open for reading; INVALID_HANDLE_VALUE for
// anything else. Without FILE_FLAG_BACKUP_SEMANTICS a directory does not
// open; a pipe or device that does is not a disk file.
HANDLE open_disk_file(const std::string& path) {
  HANDLE h = CreateFileW(win::widen(path, CP_UTF8).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

}  // namespace

std::FILE* open_regular_file(const std::string& path) {
  HANDLE h = open_disk_file(path);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "rb");
  if (!f) _close(fd);
  return f;
}

std::optional<std::string> read_regular_file(const std::string& path, std::size_t max) {
  HANDLE h = open_disk_file(path);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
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

// replace_file(): the save, the downloaded version file.

namespace qw {

namespace {

// Where a write to `path` lands: through a symbolic link to its target;
// `path` itself when it does not exist yet.
std::wstring target_of(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return path;
  std::wstring final_path(1024, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, final_path.data(), static_cast<DWORD>(final_path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(h);
  if (n == 0 || n >= final_path.size()) return path;
  final_path.resize(n);
  return final_path;
}

// A name no other replacement uses: the process, a count, the clock.
std::wstring temporary_name(const std::wstring& target) {
  static unsigned count = 0;
  return target + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count) + L"-" +
         std::to_wstring(GetTickCount64());
}

}  // namespace

bool replace_file(const std::string& path, std::string_view bytes) {
  const std::wstring target = target_of(win::widen(path, CP_UTF8));
  std::wstring tmp;
  HANDLE f = INVALID_HANDLE_VALUE;
  // CREATE_NEW: a name already taken (a file, a link) is never opened.
  for (int tries = 0; f == INVALID_HANDLE_VALUE && tries < 100; ++tries) {
    tmp = temporary_name(target);
    f = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (f == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  if (f == INVALID_HANDLE_VALUE) return false;

  bool ok = true;
  while (ok && !bytes.empty()) {
    DWORD wrote = 0;
    ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote > 0;
    bytes.remove_prefix(ok ? wrote : bytes.size());
  }
  ok = ok && FlushFileBuffers(f);
  ok = CloseHandle(f) && ok;
  ok = ok && MoveFileExW(tmp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(tmp.c_str());
  return ok;
}

std::FILE* create_file(const std::string& path) { return _wfopen(win::widen(path, CP_UTF8).c_str(), L"wb"); }

}  // namespace qw
