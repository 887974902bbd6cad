// The download tool and the web browser on Windows: curl.exe started with
// CreateProcessW and an argument list, the browser through the shell's
// "open" verb. No command interpreter anywhere.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/process.h"
#include "platform/windows/command_line.h"
#include "platform/windows/process_win.h"
#include "platform/windows/text_win.h"

namespace qw {

namespace {

bool is_file(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_absolute(const std::wstring& dir) {
  return (dir.size() >= 3 && dir[1] == L':' && (dir[2] == L'\\' || dir[2] == L'/')) || dir.rfind(L"\\\\", 0) == 0;
}

// curl.exe from the system directory (Windows 10 1803 and later ship it),
// else from an absolute directory of PATH. The working directory is never
// searched, so a curl.exe lying next to the save file is not run.
std::wstring find_curl() {
  wchar_t sys[MAX_PATH];
  UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    std::wstring p = std::wstring(sys, n) + L"\\curl.exe";
    if (is_file(p)) return p;
  }
  DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring dir = path.substr(start, end - start);
    if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"') dir = dir.substr(1, dir.size() - 2);
    if (is_absolute(dir)) {
      std::wstring p = dir + (dir.back() == L'\\' ? L"curl.exe" : L"\\curl.exe");
      if (is_file(p)) return p;
    }
    start = end + 1;
  }
  return {};
}

// Runs `program` with `args`, its standard streams on NUL and no window of
// its own; ends it when it overruns `limit_ms`. True when it exited with 0.
bool run(const std::wstring& program, const std::vector<std::wstring>& args, DWORD limit_ms) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           OPEN_EXISTING, 0, nullptr);
  if (nul == INVALID_HANDLE_VALUE) return false;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdOutput = si.hStdError = nul;
  PROCESS_INFORMATION pi{};
  std::wstring line = win::command_line(program, args);
  BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                nullptr, &si, &pi);
  CloseHandle(nul);
  if (!started) return false;
  CloseHandle(pi.hThread);
  DWORD code = 1;
  if (WaitForSingleObject(pi.hProcess, limit_ms) == WAIT_OBJECT_0) {
    GetExitCodeProcess(pi.hProcess, &code);
  } else {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 2000);
  }
  CloseHandle(pi.hProcess);
  return code == 0;
}

}  // namespace

bool run_download(const std::string& url, const std::string& file) {
  return win::download_with(find_curl(), url, file, win::kDownloadKillMs);
}

namespace win {

bool download_with(const std::wstring& curl, const std::string& url, const std::string& file, unsigned long limit_ms) {
  // The game's file names are in the machine's code page, as the C library
  // takes them.
  const std::wstring target = widen(file, CP_ACP);
  // Into a file beside the target first, so that a download cut short
  // leaves no half file behind.
  const std::wstring part = target + L".part";
  DeleteFileW(part.c_str());
  bool ok = is_web_address(url) && !curl.empty() && run(curl, curl_args(widen(url, CP_ACP), part), limit_ms);
  // curl checks the size only where the server announces it.
  WIN32_FILE_ATTRIBUTE_DATA data;
  ok = ok && GetFileAttributesExW(part.c_str(), GetFileExInfoStandard, &data) &&
       !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeHigh == 0 &&
       data.nFileSizeLow <= static_cast<DWORD>(kMaxDownloadBytes) &&
       MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
  if (!ok) DeleteFileW(part.c_str());
  return ok;
}

}  // namespace win

void run_open_url(const std::string& url) {
  if (!win::is_web_address(url)) return;
  // Shell extensions behind the open verb may need COM on this thread.
  static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  (void)com;
  ShellExecuteW(nullptr, L"open", win::widen(url, CP_ACP).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace qw
