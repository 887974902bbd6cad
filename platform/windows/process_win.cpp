// The download tool and the web browser on Windows: curl.exe started with
// CreateProcessW and an argument list, in a job that ends it with the game,
// its answer read through a pipe with the size cap; the browser through the
// shell's "open" verb. No command interpreter anywhere.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/download.h"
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

// A handle closed when it goes out of scope.
struct Handle {
  HANDLE h = nullptr;
  explicit Handle(HANDLE x = nullptr) : h(x == INVALID_HANDLE_VALUE ? nullptr : x) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { reset(); }
  void reset() {
    if (h) CloseHandle(h);
    h = nullptr;
  }
};

// How long to wait for a process that has been told to end, and how often
// the pipe is looked at while nothing comes.
constexpr DWORD kReapMs = 5000;
constexpr DWORD kNapMs = 5;

// A job whose processes are ended when the last handle to it closes. The
// game holds the only one, and the system closes it when the game ends,
// whichever way (its end, a crash, TerminateProcess, the window closed).
HANDLE kill_on_close_job() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

// Starts `program` with `args` in `job`, its standard output on `out`, its
// standard input and errors on NUL, without a window of its own. It is put
// in the job while still suspended, so nothing it runs is ever outside.
// Null when it could not be started so.
HANDLE start_in_job(const std::wstring& program, const std::vector<std::wstring>& args, HANDLE out, HANDLE job) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                         OPEN_EXISTING, 0, nullptr));
  if (!nul.h) return nullptr;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdError = nul.h;
  si.hStdOutput = out;
  PROCESS_INFORMATION pi{};
  std::wstring line = win::command_line(program, args);
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                      nullptr, nullptr, &si, &pi))
    return nullptr;
  Handle thread(pi.hThread);
  if (!AssignProcessToJobObject(job, pi.hProcess) || ResumeThread(pi.hThread) == static_cast<DWORD>(-1)) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, kReapMs);
    CloseHandle(pi.hProcess);
    return nullptr;
  }
  return pi.hProcess;
}

}  // namespace

bool run_download(const std::string& url, const std::string& file) { return win::run_download(url, file, {}); }

namespace win {

bool run_download(const std::string& url, const std::string& file, const DownloadWatch& watch) {
  return download_with(find_curl(), url, file, DownloadLimits{}, watch);
}

bool download_with(const std::wstring& curl, const std::string& url, const std::string& file,
                   const DownloadLimits& limits, const DownloadWatch& watch) {
  if (!download::is_web_address(url) || curl.empty()) return false;
  const ULONGLONG deadline =
      GetTickCount64() + static_cast<ULONGLONG>(limits.kill_after_ms > 0 ? limits.kill_after_ms : 0);

  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE rd = nullptr, wr = nullptr;
  if (!CreatePipe(&rd, &wr, &sa, 64 * 1024)) return false;
  Handle read_end(rd), write_end(wr);
  // Only the write end goes to curl.
  if (!SetHandleInformation(rd, HANDLE_FLAG_INHERIT, 0)) return false;
  Handle job(kill_on_close_job());
  if (!job.h) return false;
  std::vector<std::wstring> args;
  for (const std::string& a : download::curl_args(url, limits)) args.push_back(widen(a, CP_ACP));  // ASCII
  Handle process(start_in_job(curl, args, wr, job.h));
  // Curl's copy is the only one left: the pipe breaks when curl ends.
  write_end.reset();
  if (!process.h) return false;

  // On every way out of here curl is ended, also when `ready` throws.
  struct Running {
    HANDLE job, process;
    bool done = false;
    void end() {
      done = true;
      TerminateJobObject(job, 1);
      WaitForSingleObject(process, kReapMs);
    }
    ~Running() {
      if (!done) end();
    }
  } running{job.h, process.h};

  // Waits up to `ms` for curl to end or the watched handle to be signalled
  // (then heard); once curl has ended, for the watched handle alone.
  bool exited = false;
  const bool watching = watch.handle && watch.ready;
  auto nap = [&](DWORD ms) {
    HANDLE waits[2] = {watch.handle, process.h};
    const DWORD n = (watching ? 1 : 0) + (exited ? 0 : 1);
    if (n == 0) {
      Sleep(ms);
      return;
    }
    const DWORD w = WaitForMultipleObjects(n, watching ? waits : waits + 1, FALSE, ms);
    if (w == WAIT_FAILED) Sleep(ms);  // (a watch handle gone bad: no spinning)
    else if (watching && w == WAIT_OBJECT_0) watch.ready();
    else if (w == WAIT_OBJECT_0 + (watching ? 1 : 0)) exited = true;
  };

  download::CurlOutput got(limits);
  bool whole = false, too_long = false;
  for (;;) {
    DWORD avail = 0;
    if (!PeekNamedPipe(rd, nullptr, 0, nullptr, &avail, nullptr)) {
      whole = GetLastError() == ERROR_BROKEN_PIPE;  // curl closed its output: it is ending
      break;
    }
    if (avail > 0) {
      char buf[4096];
      DWORD n = 0;
      if (!ReadFile(rd, buf, avail < sizeof buf ? avail : static_cast<DWORD>(sizeof buf), &n, nullptr)) {
        whole = GetLastError() == ERROR_BROKEN_PIPE;
        break;
      }
      if (!got.add({buf, n})) {
        too_long = true;
        break;
      }
      continue;
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    nap(static_cast<DWORD>(deadline - now < kNapMs ? deadline - now : kNapMs));
  }

  // Curl closes its output as it ends; it has until the deadline to be gone.
  bool ended_well = false;
  if (whole && !too_long) {
    const ULONGLONG now = GetTickCount64();
    DWORD code = 1;
    ended_well = WaitForSingleObject(process.h, now < deadline ? static_cast<DWORD>(deadline - now) : 0) ==
                     WAIT_OBJECT_0 &&
                 GetExitCodeProcess(process.h, &code) && code == 0;
  }
  running.end();  // whatever it left running in the job goes too
  return ended_well && download::keep(got.answer(), limits, file);
}

}  // namespace win

void run_open_url(const std::string& url) {
  if (!download::is_web_address(url)) return;
  // Shell extensions behind the open verb may need COM on this thread.
  static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  (void)com;
  ShellExecuteW(nullptr, L"open", win::widen(url, CP_ACP).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace qw
