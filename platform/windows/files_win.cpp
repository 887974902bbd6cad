// replace_file() on Windows: CreateFileW with CREATE_NEW for the temporary
// file, MoveFileExW to put it in place.
#include <windows.h>

#include <string>

#include "platform/files.h"
#include "platform/windows/text_win.h"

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
  // The game's file names are in the machine's code page, as the C library
  // takes them.
  const std::wstring target = target_of(win::widen(path, CP_ACP));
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

}  // namespace qw
