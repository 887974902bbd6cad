// The version download's rules, the same for every backend (this runs on
// each): the addresses that leave the game, curl's arguments, curl's output
// read back, and what counts as an answer. Each backend's own tests run the
// table of tests/download_answers.inc through its real transport.
#include "platform/download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace qw::download {
namespace {

TEST(DownloadRuleTest, OnlyWebAddressesLeaveTheGame) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"http://example.com/nvx/data.txt", true},
      {"https://example.com/nvx/down.html", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"http://example.com/nvx/data.txt?a=1&b=$(id);c|d`e`", true},  // one word, never a shell's
      {"http://", false},
      {"", false},
      {"/nvx/down.html", false},  // no site configured
      {"-o/tmp/x http://example.com/", false},
      {"--config=/tmp/x", false},
      {"C:\\Windows\\System32\\calc.exe", false},
      {"file:///C:/Windows/System32/calc.exe", false},
      {"ftp://example.com/x", false},
      {"httpx://example.com/x", false},
      {"http:/example.com/x", false},
      {"http://example.com/a b", false},
      {"http://example.com/a\tb", false},
      {"http://example.com/\r\nx", false},
      {"http://example.com/\x7f", false},
      {"http://example.com/\xc4\xe3", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_web_address(c.url), c.ok) << c.url;
  EXPECT_FALSE(is_web_address(std::string_view("http://example.com/\0x", 21))) << "a NUL inside";
}

TEST(DownloadRuleTest, CurlsArgumentsHoldTheLimitsAndTheAddressLast) {
  DownloadLimits limits;
  limits.max_bytes = 1234;
  limits.max_seconds = 7;
  limits.connect_seconds = 2;
  limits.max_redirects = 5;
  const std::string url = "http://example.com/--config";
  const std::vector<std::string> args = curl_args(url, limits);
  ASSERT_GE(args.size(), 3u);
  EXPECT_EQ(args.front(), "--disable") << "the user's curlrc is read unless this comes first";
  EXPECT_EQ(args[args.size() - 2], "--url");
  EXPECT_EQ(args.back(), url);
  auto value_of = [&](const std::string& option) -> std::string {
    auto at = std::find(args.begin(), args.end(), option);
    return at != args.end() && at + 1 != args.end() ? *(at + 1) : "<missing>";
  };
  auto has = [&](const std::string& option) { return std::find(args.begin(), args.end(), option) != args.end(); };
  EXPECT_EQ(value_of("--max-time"), "7");
  EXPECT_EQ(value_of("--connect-timeout"), "2");
  EXPECT_EQ(value_of("--max-filesize"), "1234");
  EXPECT_EQ(value_of("--max-redirs"), "5");
  EXPECT_EQ(value_of("--proto"), "=http,https");
  EXPECT_EQ(value_of("--proto-redir"), "=http,https");
  EXPECT_EQ(value_of("--write-out"), kStatusFormat);
  for (const char* o : {"--silent", "--fail", "--location", "--globoff"}) EXPECT_TRUE(has(o)) << o;
  // The answer comes on the standard output, measured as it comes, never
  // into a file of curl's; nothing but these arguments is read.
  for (const char* o : {"--output", "-o", "-O", "--remote-name", "--config", "-K"}) EXPECT_FALSE(has(o)) << o;
}

TEST(DownloadRuleTest, OnlyA2xxWithinTheSizeLimitCounts) {
  DownloadLimits limits;
  limits.max_bytes = 4;
  struct Case {
    int status;
    std::string body;
    bool counts;
  } cases[] = {
      {200, "3", true},        {200, "", true},   {204, "", true},      {299, "3", true},
      {200, "3333", true},     {200, "33333", false},
      {199, "3", false},       {300, "3", false}, {301, "3", false},    {302, "3", false},
      {304, "", false},        {404, "3", false}, {500, "3", false},    {0, "3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(counts({c.status, c.body}, limits), c.counts) << c.status << " " << c.body;
}

TEST(DownloadRuleTest, CurlsOutputIsTheBodyThenTheStatus) {
  DownloadLimits limits;
  limits.max_bytes = 8;
  struct Case {
    const char* why;
    std::vector<std::string> pieces;  // as they come through the pipe
    bool taken;                       // every piece was taken
    bool answered;
    int status;
    std::string body;
  } cases[] = {
      {"a version file", {"3\n200"}, true, true, 200, "3"},
      {"in pieces", {"3", "\n", "2", "00"}, true, true, 200, "3"},
      {"an empty body", {"\n200"}, true, true, 200, ""},
      {"a body ending in a line break", {"3\r\n\n204"}, true, true, 204, "3\r\n"},
      {"a body that looks like a status", {"\n200\n302"}, true, true, 302, "\n200"},
      {"the body at the limit", {"33333333\n200"}, true, true, 200, "33333333"},
      {"one byte past it", {"333333333\n200"}, false, false, 0, ""},
      {"far past it, the rest never read", {"3333333333333", "\n200"}, false, false, 0, ""},
      {"nothing at all", {}, true, false, 0, ""},
      {"no status", {"3"}, true, false, 0, ""},
      {"a status cut short", {"3\n20"}, true, false, 0, ""},
      {"no line break before it", {"3200"}, true, false, 0, ""},
      {"not digits", {"3\n2x0"}, true, false, 0, ""},
  };
  for (const auto& c : cases) {
    CurlOutput out(limits);
    bool taken = true;
    for (const auto& p : c.pieces) taken = out.add(p) && taken;
    EXPECT_EQ(taken, c.taken) << c.why;
    const auto a = out.answer();
    ASSERT_EQ(a.has_value(), c.answered) << c.why;
    if (!a) continue;
    EXPECT_EQ(a->status, c.status) << c.why;
    EXPECT_EQ(a->body, c.body) << c.why;
  }
}

TEST(DownloadRuleTest, OnlyWhatCountsReplacesTheFile) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qiwen-keep-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const std::string file = (dir / "data.txt").string();
  auto content = [&] {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  struct Case {
    std::optional<Answer> answer;
    std::string left;
  } cases[] = {
      {Answer{200, "3\n"}, "3\n"},
      {Answer{200, ""}, ""},  // an empty version file: it announces nothing
      {Answer{301, "3"}, "old"},
      {Answer{404, "3"}, "old"},
      {Answer{200, std::string(64 * 1024 + 1, '3')}, "old"},
      {std::nullopt, "old"},
  };
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "old";
    EXPECT_EQ(keep(c.answer, DownloadLimits{}, file), c.left != "old");
    EXPECT_EQ(content(), c.left);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no part file";
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace qw::download
