// The download through curl.exe: the argument list arrives whole, a good
// answer replaces the file, anything else leaves it as it was, and a tool
// that overruns its time is ended. native_tests.exe itself stands in for
// curl.exe: started with curl's arguments, it acts out the address it is
// given instead of running the tests.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/windows/command_line.h"
#include "platform/windows/process_win.h"

namespace qw::win {
namespace {

// --- the stand-in for curl.exe -------------------------------------------------

void write_file(const std::wstring& path, const std::string& bytes) {
  std::ofstream f(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  f << bytes;
}

// ASCII here.
std::string narrow(const std::wstring& w) {
  std::string out;
  for (wchar_t ch : w) out += static_cast<char>(ch);
  return out;
}
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Acts out the address when started as the download tool: /ok answers "3",
// /args answers the arguments it got, one a line, /empty answers nothing,
// /big answers more than a version file may hold, /fail fails like an HTTP
// error, /slow never ends.
struct StandIn {
  StandIn() {
    int n = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!argv) return;
    std::vector<std::wstring> args(argv + 1, argv + n);
    LocalFree(argv);
    std::wstring url, output;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == L"--url") url = args[i + 1];
      if (args[i] == L"--output") output = args[i + 1];
    }
    if (url.empty() || output.empty()) return;  // the tests themselves
    const std::wstring what = url.substr(url.rfind(L'/') + 1);
    UINT status = 0;
    if (what == L"ok") {
      write_file(output, "3");
    } else if (what.rfind(L"args", 0) == 0) {
      std::string all;
      for (const auto& a : args) all += narrow(a) + "\n";
      write_file(output, all);
    } else if (what == L"big") {
      write_file(output, std::string(static_cast<std::size_t>(kMaxDownloadBytes) + 1, '3'));
    } else if (what == L"fail") {
      write_file(output, "<html>not found</html>");
      status = 22;
    } else if (what == L"slow") {
      // Holds its output open, so that it cannot be removed while it runs.
      HANDLE h = CreateFileW(output.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      DWORD done = 0;
      WriteFile(h, "3", 1, &done, nullptr);
      Sleep(INFINITE);
    }
    ExitProcess(status);
  }
} stand_in;

// --- the tests -------------------------------------------------------------------

class DownloadTest : public ::testing::Test {
 protected:
  DownloadTest() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("qiwen-download-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "data.txt").string();
    wchar_t self[MAX_PATH];
    tool_.assign(self, GetModuleFileNameW(nullptr, self, MAX_PATH));
  }
  ~DownloadTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string content() const {
    std::ifstream f(file_, std::ios::binary);
    if (!f) return "<none>";
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  bool part_left() const { return std::filesystem::exists(file_ + ".part"); }
  bool get(const std::string& url, unsigned long limit_ms = 20000) {
    return download_with(tool_, url, file_, limit_ms);
  }

  std::filesystem::path dir_;
  std::string file_;
  std::wstring tool_;
};

TEST_F(DownloadTest, AGoodAnswerReplacesTheFile) {
  write_file(std::filesystem::path(file_).wstring(), "old answer");
  EXPECT_TRUE(get("http://example.com/nvx/ok"));
  EXPECT_EQ(content(), "3");
  EXPECT_FALSE(part_left());
}

TEST_F(DownloadTest, TheArgumentsArriveWhole) {
  const std::string url = "http://example.com/nvx/args?a=1&b=%22x%22|more^";
  ASSERT_TRUE(get(url));
  std::string want;
  for (const auto& a : curl_args(wide(url), std::filesystem::path(file_ + ".part").wstring()))
    want += narrow(a) + "\n";
  EXPECT_EQ(content(), want);
}

TEST_F(DownloadTest, NothingUsableLeavesTheFileAsItWas) {
  struct Case {
    const char* why;
    std::string url;
  } cases[] = {
      {"an HTTP error", "http://example.com/nvx/fail"},
      {"an empty answer", "http://example.com/nvx/empty"},
      {"too much", "http://example.com/nvx/big"},
      {"not a web address", "file:///C:/Windows/win.ini"},
      {"no site configured", "/nvx/ok"},
  };
  for (const auto& c : cases) {
    write_file(std::filesystem::path(file_).wstring(), "old answer");
    EXPECT_FALSE(get(c.url)) << c.why;
    EXPECT_EQ(content(), "old answer") << c.why;
    EXPECT_FALSE(part_left()) << c.why;
  }
}

TEST_F(DownloadTest, NoToolNoDownload) {
  EXPECT_FALSE(download_with(L"", "http://example.com/nvx/ok", file_, 20000));
  EXPECT_FALSE(download_with((dir_ / "curl.exe").wstring(), "http://example.com/nvx/ok", file_, 20000));
  EXPECT_EQ(content(), "<none>");
}

TEST_F(DownloadTest, AToolThatOverrunsIsEnded) {
  // No time to spare at all (no test waits in real time): the tool is
  // ended as soon as it has started, and what it may have written is gone,
  // which it could not be while the tool still held it.
  EXPECT_FALSE(get("http://example.com/nvx/slow", 0));
  EXPECT_EQ(content(), "<none>");
  EXPECT_FALSE(part_left());
}

}  // namespace
}  // namespace qw::win
