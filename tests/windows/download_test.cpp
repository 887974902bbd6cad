// The download through curl.exe: the argument list arrives whole, the answer
// comes through a pipe and is refused as soon as it passes the cap, a good
// answer replaces the file, anything else leaves it as it was, a tool that
// overruns its deadline is ended, and the tool dies with the game.
// native_tests.exe itself stands in for curl.exe: started with curl's
// arguments, it acts out the address it is given instead of running the
// tests. Started with --as-game, it stands in for the game in the middle of
// a download.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "download_answers.h"
#include "platform/download.h"
#include "platform/files.h"
#include "platform/windows/command_line.h"
#include "platform/windows/process_win.h"

namespace qw::win {
namespace {

namespace fs = std::filesystem;

// Where the stand-in for curl.exe notes its process number (set by the
// tests, inherited by the processes they start).
constexpr const wchar_t* kPidFileVar = L"QIWEN_TEST_CURL_PID_FILE";

// ASCII here.
std::string narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t ch : w) out += static_cast<char>(ch);
  return out;
}
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring self_path() {
  wchar_t self[MAX_PATH];
  return std::wstring(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
}

std::wstring env(const wchar_t* name) {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(name, buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(buf, n) : std::wstring();
}

// No deadline the test could reach: only the cap or the watch ends these.
DownloadLimits endless() {
  DownloadLimits limits;
  limits.max_seconds = 600;
  limits.kill_after_ms = 600 * 1000;
  return limits;
}

// --- the stand-ins ----------------------------------------------------------------

void say(const std::string& bytes) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD done = 0;
  for (std::size_t at = 0; at < bytes.size(); at += done)
    if (!WriteFile(out, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &done, nullptr)) ExitProcess(23);
}

// Notes this process's number where the tests look for it.
void note_pid() {
  const std::wstring file = env(kPidFileVar);
  if (!file.empty()) replace_file(narrow(file), std::to_string(GetCurrentProcessId()));
}

// The value after `option` in `args`, or "".
std::wstring value_of(const std::vector<std::wstring>& args, const wchar_t* option) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == option) return args[i + 1];
  return {};
}
bool has(const std::vector<std::wstring>& args, const wchar_t* option) {
  return std::find(args.begin(), args.end(), option) != args.end();
}

// What curl writes after the body for its --write-out: the format with the
// status in three digits for %{http_code}.
void write_out(const std::vector<std::wstring>& args, int status) {
  std::string format = narrow(value_of(args, L"--write-out"));
  char code[8];
  std::snprintf(code, sizeof code, "%03d", status);
  for (std::size_t at; (at = format.find("%{http_code}")) != std::string::npos;) format.replace(at, 12, code);
  say(format);
}

// An answer of tests/download_answers.inc, as curl with these arguments
// makes of it: redirects followed while --location and --max-redirs allow
// (curl's exit 47 past them), an address elsewhere tried only when its
// scheme is one --proto-redir allows (exit 1 otherwise; there is no network
// here: exit 7), --fail's exit 22 on a status of 400 or more, and otherwise
// the body and --write-out.
[[noreturn]] void act_out(const std::vector<std::wstring>& args, const download_table::ServedAnswer* at) {
  const int max_redirs = std::stoi(value_of(args, L"--max-redirs").empty() ? L"0" : value_of(args, L"--max-redirs"));
  const std::wstring allowed = value_of(args, L"--proto-redir");
  for (int hops = 0; at && at->location[0] && has(args, L"--location"); ++hops) {
    if (hops == max_redirs) ExitProcess(47);
    const std::string to = at->location;
    const std::size_t scheme = to.find("://");
    if (scheme != std::string::npos) {
      const std::wstring name = wide(to.substr(0, scheme));
      const bool ok = allowed.find(L"=") == 0 && (L"," + allowed.substr(1) + L",").find(L"," + name + L",") !=
                                                     std::wstring::npos;
      ExitProcess(ok ? 7 : 1);
    }
    at = download_table::served_answer(to);
  }
  const int status = at ? at->status : 404;
  if (status >= 400 && has(args, L"--fail")) ExitProcess(22);
  if (at) say(at->bytes());
  write_out(args, status);
  ExitProcess(0);
}

// Acts out the address when started as the download tool, answering on its
// standard output as curl would with these arguments: /ok answers "3",
// /args answers the arguments it got, one a line, /bytes-N answers N bytes,
// /fail fails like an HTTP error, /hang answers "3" and never ends, /flood
// never stops answering, /t-PATH answers as PATH of the table. Started as
// "--as-game FILE", downloads /hang into FILE with no deadline in sight.
struct StandIn {
  StandIn() {
    int n = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!argv) return;
    std::vector<std::wstring> args(argv + 1, argv + n);
    LocalFree(argv);
    if (args.size() == 2 && args[0] == L"--as-game") {
      download_with(self_path(), "http://example.com/nvx/hang", narrow(args[1]), endless());
      ExitProcess(0);
    }
    const std::wstring url = value_of(args, L"--url");
    if (url.empty()) return;  // the tests themselves
    const std::wstring what = url.substr(url.rfind(L'/') + 1);
    if (what.rfind(L"t-", 0) == 0) act_out(args, download_table::served_answer(narrow(what.substr(2))));
    UINT status = 0;
    if (what == L"ok") {
      say("3");
    } else if (what.rfind(L"args", 0) == 0) {
      std::string all;
      for (const auto& a : args) all += narrow(a) + "\n";
      say(all);
    } else if (what.rfind(L"bytes-", 0) == 0) {
      say(std::string(std::wcstoul(what.c_str() + 6, nullptr, 10), '3'));
    } else if (what == L"fail") {
      say("<html>not found</html>");
      status = 22;
    } else if (what == L"hang") {
      note_pid();
      say("3");
      Sleep(INFINITE);
    } else if (what == L"flood") {
      note_pid();
      for (;;) say(std::string(4096, '3'));
    }
    if (status == 0) write_out(args, 200);
    ExitProcess(status);
  }
} stand_in;

// Whether the process `pid` has ended, waiting up to `ms` for it.
bool ended(DWORD pid, DWORD ms = 0) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return true;  // no such process any more
  const bool gone = WaitForSingleObject(h, ms) == WAIT_OBJECT_0;
  CloseHandle(h);
  return gone;
}

// --- the tests -------------------------------------------------------------------

class DownloadTest : public ::testing::Test {
 protected:
  DownloadTest() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("qiwen-download-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_ / "game");
    fs::create_directories(dir_ / "tool");
    file_ = (dir_ / "game" / "data.txt").string();
    pid_file_ = dir_ / "tool" / "curl.pid";
    SetEnvironmentVariableW(kPidFileVar, pid_file_.wstring().c_str());
  }
  ~DownloadTest() override {
    SetEnvironmentVariableW(kPidFileVar, nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void put(const std::string& bytes) const {
    std::ofstream f(file_, std::ios::binary | std::ios::trunc);
    f << bytes;
  }
  std::string content() const {
    std::ifstream f(file_, std::ios::binary);
    if (!f) return "<none>";
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // What lies beside the file besides itself (a part file, a temporary).
  std::vector<std::string> others() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_ / "game"))
      if (e.path().filename() != "data.txt") out.push_back(e.path().filename().string());
    return out;
  }
  // The stand-in's process number, 0 when it noted none.
  DWORD curl_pid() const {
    std::ifstream f(pid_file_);
    unsigned long pid = 0;
    f >> pid;
    return static_cast<DWORD>(pid);
  }
  bool get(const std::string& url, const DownloadLimits& limits = endless(), const DownloadWatch& watch = {}) {
    return download_with(self_path(), url, file_, limits, watch);
  }

  fs::path dir_, pid_file_;
  std::string file_;
};

TEST_F(DownloadTest, AGoodAnswerReplacesTheFile) {
  put("old answer");
  EXPECT_TRUE(get("http://example.com/nvx/ok"));
  EXPECT_EQ(content(), "3");
  EXPECT_TRUE(others().empty());
}

TEST_F(DownloadTest, TheArgumentsArriveWhole) {
  const std::string url = "http://example.com/nvx/args?a=1&b=%22x%22|more^";
  const DownloadLimits limits = endless();
  ASSERT_TRUE(get(url, limits));
  std::string want;
  for (const auto& a : download::curl_args(url, limits)) want += a + "\n";
  EXPECT_EQ(content(), want);
}

TEST_F(DownloadTest, TheCapHoldsToTheByte) {
  // curl's --max-filesize holds only for a size the server announces; what
  // comes through the pipe is counted as it comes.
  struct Case {
    unsigned long bytes;
    bool kept;
  } cases[] = {{64 * 1024, true}, {64 * 1024 + 1, false}, {300000, false}};
  for (const Case& k : cases) {
    put("old answer");
    const std::string url = "http://example.com/nvx/bytes-" + std::to_string(k.bytes);
    EXPECT_EQ(get(url), k.kept) << k.bytes;
    const std::string want = k.kept ? std::string(k.bytes, '3') : "old answer";
    EXPECT_TRUE(content() == want) << k.bytes << ": the file holds " << content().size() << " bytes";
    EXPECT_TRUE(others().empty()) << k.bytes;
  }
}

TEST_F(DownloadTest, AnEndlessAnswerIsCutOffAtTheCap) {
  // No deadline in reach: only the cap can end this, and the tool with it.
  EXPECT_FALSE(get("http://example.com/nvx/flood"));
  EXPECT_EQ(content(), "<none>");
  EXPECT_TRUE(others().empty());
  const DWORD curl = curl_pid();
  ASSERT_NE(curl, 0u) << "the tool was not run";
  EXPECT_TRUE(ended(curl));
}

TEST_F(DownloadTest, NothingUsableLeavesTheFileAsItWas) {
  struct Case {
    const char* why;
    std::string url;
  } cases[] = {
      {"an HTTP error", "http://example.com/nvx/fail"},
      {"not a web address", "file:///C:/Windows/win.ini"},
      {"no site configured", "/nvx/ok"},
  };
  for (const auto& c : cases) {
    put("old answer");
    EXPECT_FALSE(get(c.url)) << c.why;
    EXPECT_EQ(content(), "old answer") << c.why;
    EXPECT_TRUE(others().empty()) << c.why;
  }
}

TEST_F(DownloadTest, EveryAnswerGivesWhatTheTableSays) {
  for (const auto& a : download_table::served_answers()) {
    put("old answer");
    EXPECT_EQ(get("http://example.com/nvx/t-" + std::string(a.path)), a.kept) << a.what;
    EXPECT_TRUE(content() == (a.kept ? a.end().bytes() : "old answer")) << a.what << ": " << content().size();
    EXPECT_TRUE(others().empty()) << a.what;
  }
}

TEST_F(DownloadTest, NoToolNoDownload) {
  EXPECT_FALSE(download_with(L"", "http://example.com/nvx/ok", file_, endless()));
  EXPECT_FALSE(download_with((dir_ / "curl.exe").wstring(), "http://example.com/nvx/ok", file_, endless()));
  EXPECT_EQ(content(), "<none>");
}

TEST_F(DownloadTest, AToolThatOverrunsIsEnded) {
  // Short deadlines (no test waits in real time): at 0 the tool is ended as
  // soon as it has started; within 300 ms it has usually said "3", which is
  // no answer while it still runs.
  for (long ms : {0L, 300L}) {
    DownloadLimits limits;
    limits.kill_after_ms = ms;
    EXPECT_FALSE(get("http://example.com/nvx/hang", limits)) << ms;
    EXPECT_EQ(content(), "<none>") << ms;
    EXPECT_TRUE(others().empty()) << ms;
    // A tool slow to start may not have got as far as noting itself.
    if (const DWORD curl = curl_pid()) {
      EXPECT_TRUE(ended(curl)) << ms;
    }
    DeleteFileW(pid_file_.wstring().c_str());
  }
}

TEST_F(DownloadTest, TheWatchIsHeardWhileCurlRunsAndLeavingEndsCurl) {
  // Ctrl+C comes as console input: the console is called when its input
  // handle is signalled, and ends the game from there (here: throws). The
  // handle here is an event, signalled from the start.
  HANDLE input = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(input, nullptr);
  int calls = 0;
  DownloadWatch watch{input, [&] {
                        ++calls;
                        // Heard until the tool runs; then the player leaves.
                        if (curl_pid() == 0) Sleep(1);
                        else throw std::runtime_error("Ctrl+C");
                      }};
  EXPECT_THROW(get("http://example.com/nvx/hang", endless(), watch), std::runtime_error);
  CloseHandle(input);
  EXPECT_GT(calls, 0);
  const DWORD curl = curl_pid();
  ASSERT_NE(curl, 0u) << "the tool was not run";
  EXPECT_TRUE(ended(curl)) << "ended on the way out";
  EXPECT_EQ(content(), "<none>");
  EXPECT_TRUE(others().empty());
}

TEST_F(DownloadTest, TheToolDiesWithTheGame) {
  // The game is ended from outside in the middle of a download that has no
  // deadline in reach: nothing of the game runs any more to end the tool,
  // the job does.
  std::wstring line = L"\"" + self_path() + L"\" --as-game " + quote_arg(wide(file_));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(self_path().c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  // Generous: two processes start under a loaded machine (and wine).
  DWORD curl = 0;
  for (int tries = 0; tries < 6000 && !curl; ++tries) {
    curl = curl_pid();
    if (!curl && WaitForSingleObject(pi.hProcess, 10) != WAIT_TIMEOUT) break;  // the game ended by itself
  }
  HANDLE tool = curl ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, curl) : nullptr;
  TerminateProcess(pi.hProcess, 9);
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hProcess);
  ASSERT_NE(tool, nullptr) << "the tool was not run";
  EXPECT_EQ(WaitForSingleObject(tool, 30000), WAIT_OBJECT_0) << "the tool outlived the game";
  TerminateProcess(tool, 1);  // (so that a failure leaves nothing running)
  CloseHandle(tool);
  EXPECT_EQ(content(), "<none>");
  EXPECT_TRUE(others().empty());
}

}  // namespace
}  // namespace qw::win
