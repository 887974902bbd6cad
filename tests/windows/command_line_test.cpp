// Argument lists for CreateProcessW: every argument comes back whole from
// the rules Windows programs split their command line by, curl's arguments
// included.
#include "platform/windows/command_line.h"

#include "platform/download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

namespace qw::win {
namespace {

// The arguments a program finds in `line` (its runtime splits it the same way).
std::vector<std::wstring> split(const std::wstring& line) {
  int n = 0;
  wchar_t** argv = CommandLineToArgvW(line.c_str(), &n);
  std::vector<std::wstring> out;
  if (!argv) return out;
  for (int i = 0; i < n; ++i) out.emplace_back(argv[i]);
  LocalFree(argv);
  return out;
}

TEST(CommandLineTest, EveryArgumentComesBackAsItWas) {
  const std::vector<std::wstring> args = {
      L"plain",
      L"",
      L"two words",
      L"tab\there",
      L"a \"quoted\" word",
      L"\"",
      L"ends in a backslash\\",
      L"C:\\Program Files\\qiwen\\",
      L"\\\\server\\share\\data.txt",
      L"backslashes\\\\\\\"then a quote",
      L"\\\"",
      L"& | > < ^ %PATH% !x!",
      L"http://example.com/nvx/data.txt?a=1&b=\"2\"",
      L"-o C:\\Windows\\evil.exe",
      L"\u65b0\u00b7\u5947\u7eb9\u8ff7\u9635\u5f55",
  };
  const std::wstring program = L"C:\\Windows\\System32\\curl.exe";
  std::vector<std::wstring> want = {program};
  want.insert(want.end(), args.begin(), args.end());
  EXPECT_EQ(split(command_line(program, args)), want);
  for (const auto& a : args) EXPECT_EQ(split(L"x " + quote_arg(a)), (std::vector<std::wstring>{L"x", a})) << a;
}

TEST(CommandLineTest, PlainArgumentsAreLeftUnquoted) {
  EXPECT_EQ(quote_arg(L"--silent"), L"--silent");
  EXPECT_EQ(quote_arg(L"C:\\dir\\file.txt"), L"C:\\dir\\file.txt");
  EXPECT_EQ(quote_arg(L""), L"\"\"");
}

TEST(CommandLineTest, TheAddressCanNeverReadAsAnOption) {
  const std::wstring url = L"--config=C:\\x";  // a site setting gone wrong
  DownloadLimits limits;
  limits.max_bytes = 1234;
  limits.max_seconds = 7;
  std::vector<std::wstring> wide_args;
  for (const auto& a : download::curl_args(std::string(url.begin(), url.end()), limits))
    wide_args.emplace_back(a.begin(), a.end());  // ASCII
  const auto args = split(command_line(L"C:\\curl.exe", wide_args));
  ASSERT_GE(args.size(), 3u);
  EXPECT_EQ(args[args.size() - 2], L"--url");
  EXPECT_EQ(args.back(), url);
  EXPECT_EQ(args[1], L"--disable") << "the user's _curlrc is read unless this comes first";
  auto value_of = [&](const std::wstring& option) -> std::wstring {
    auto at = std::find(args.begin(), args.end(), option);
    return at != args.end() && at + 1 != args.end() ? *(at + 1) : L"<missing>";
  };
  EXPECT_EQ(value_of(L"--max-time"), L"7");
  EXPECT_EQ(value_of(L"--max-filesize"), L"1234");
  EXPECT_NE(std::find(args.begin(), args.end(), L"--fail"), args.end());
  // The answer comes on the standard output, measured as it comes, never
  // into a file of curl's.
  EXPECT_EQ(std::find(args.begin(), args.end(), L"--output"), args.end());
  EXPECT_EQ(std::find(args.begin(), args.end(), L"-o"), args.end());
}

}  // namespace
}  // namespace qw::win
