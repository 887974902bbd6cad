// The replay format: read and written, its bounds, its errors, a file
// sink that has every event on disk at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/replay/format.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

const char kHead[] = "qiwen-replay 1\nversion v9\n";

// --- the format ---------------------------------------------------------------

TEST(ReplayFormat, EscapeRoundTripsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string field = replay::escape(all);
  EXPECT_EQ(field.find_first_of(" \n\r\t"), std::string::npos);
  EXPECT_EQ(replay::unescape(field), all);
  for (const char* bad : {"%", "%4", "%zz", "a b", "\xb0\xa1", "%4g"}) EXPECT_FALSE(replay::unescape(bad)) << bad;
}

TEST(ReplayFormat, EveryEventReadsBackAsWritten) {
  replay::Header h;
  h.version = "v1.1-pre1";
  h.input = "exact";
  h.rows = 24;
  h.cols = 80;
  std::vector<replay::Event> events = {
      {0, replay::Kind::frame, 0, 0, "0123456789abcdef"},
      {10, replay::Kind::line, 0, 0, "00000 \xc4\xe3%"},
      {10, replay::Kind::line, 0, 0, ""},
      {12, replay::Kind::time, 1700000000, 0, ""},
      {20, replay::Kind::wait, 0, 0, ""},
      {25, replay::Kind::held, 3, 'W', ""},
      {30, replay::Kind::download, 1, 0, "3\r\n"},
      {30, replay::Kind::download, 0, 0, ""},
      {40, replay::Kind::box, 0, 0, ""},
      {50, replay::Kind::quit, 1, 0, ""},
      {50, replay::Kind::key, 'W', replay::kCtrl | replay::kExact, "d"},
      {51, replay::Kind::key, 'W', replay::kExact, "r"},
      {52, replay::Kind::key, 'W', 0, "u"},
      {52, replay::Kind::key, 0x11, replay::kCtrl, "u"},
      {53, replay::Kind::typed, 0, 0, "\xc4\xe3"},
      {53, replay::Kind::typed, 0, 0, " "},
      {60, replay::Kind::resize, 30, 100, ""},
      {61, replay::Kind::focus, 0, 0, ""},
      {62, replay::Kind::focus, 1, 0, ""},
  };
  std::string text = replay::format_header(h);
  for (const auto& e : events) text += replay::format_event(e);
  replay::Parsed p = replay::parse(text);
  ASSERT_TRUE(p.replay) << p.error.message();
  EXPECT_EQ(p.replay->header.version, h.version);
  EXPECT_EQ(p.replay->header.input, "exact");
  EXPECT_EQ(p.replay->header.rows, 24);
  EXPECT_EQ(p.replay->header.cols, 80);
  ASSERT_EQ(p.replay->events.size(), events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& got = p.replay->events[i];
    EXPECT_EQ(got.ms, events[i].ms) << i;
    EXPECT_EQ(got.kind, events[i].kind) << i;
    EXPECT_EQ(got.a, events[i].a) << i;
    EXPECT_EQ(got.b, events[i].b) << i;
    EXPECT_EQ(got.text, events[i].text) << i;
    EXPECT_EQ(got.line, static_cast<int>(i) + 5) << i;  // after the four lines of the header
  }
}

// Every kind of bad file: one error, naming the line.
// The language is noted when it is not the original's: a recording in 简体
// has no line for it, as before there were languages.
TEST(ReplayFormat, TheLanguageOnlyWhenNotTheOriginal) {
  replay::Header h;
  h.version = "v1";
  EXPECT_EQ(replay::format_header(h).find("lang"), std::string::npos);
  h.lang = "zh-Hant";
  replay::Parsed p = replay::parse(replay::format_header(h) + replay::format_event({0, replay::Kind::wait, 0, 0, ""}));
  ASSERT_TRUE(p.replay) << p.error.message();
  EXPECT_EQ(p.replay->header.lang, "zh-Hant");
}

TEST(ReplayFormat, BadFilesNameTheirLine) {
  struct Case {
    std::string text;
    int line;
    std::string says;
  } cases[] = {
      {"", 1, "empty"},
      {"GIF89a\x01\x02", 1, "not a qiwen replay"},
      {"qiwen-replay\n", 1, "damaged"},
      {"qiwen-replay x\n", 1, "damaged"},
      {"qiwen-replay 2\nversion v9\n", 1, "newer"},
      {"qiwen-replay 1\n0 W\n", 2, "no game version"},
      {"qiwen-replay 1\n", 2, "no game version"},
      {"qiwen-replay 1\ncolour blue\n", 2, "unknown header"},
      {std::string(kHead) + "0 W\n5 X\n", 4, "not an event"},
      {std::string(kHead) + "0 W\n5 WW\n", 4, "not an event"},
      {std::string(kHead) + "9 W\n5 W\n", 4, "goes back"},
      {std::string(kHead) + "-1 W\n", 3, "damaged time"},
      {std::string(kHead) + "99999999999999999999 W\n", 3, "damaged time"},
      {std::string(kHead) + "0 W 1\n", 3, "wrong number"},
      {std::string(kHead) + "0 H 1\n", 3, "wrong number"},
      {std::string(kHead) + "0 H 1 300\n", 3, "key code"},
      {std::string(kHead) + "0 H -1 87\n", 3, "key code"},
      {std::string(kHead) + "0 T soon\n", 3, "not a number: soon"},
      {std::string(kHead) + "0 T 1234567890123456789012345\n", 3, "not a number: 1234567890123456789012345"},
      {std::string(kHead) + "0 T " + std::string(100, '7') + "\n", 3, "not a number: " + std::string(64, '7') + "..."},
      {std::string(kHead) + "0 Q 300\n", 3, "exit status is 0 to 255"},
      {std::string(kHead) + "0 Q -1\n", 3, "exit status is 0 to 255"},
      {std::string(kHead) + "0 S x\n", 3, "=TEXT"},
      {std::string(kHead) + "0 L abc\n", 3, "=TEXT"},
      {std::string(kHead) + "0 L =a%z1\n", 3, "=TEXT"},
      {std::string(kHead) + "0 D 2 =\n", 3, "0 or 1"},
      {std::string(kHead) + "0 D 1 =" + std::string(64 * 1024 + 1, 'x') + "\n", 3, "longer than a download"},
      {std::string(kHead) + "0 F 0123\n", 3, "16 lowercase"},
      {std::string(kHead) + "0 F 0123456789ABCDEF\n", 3, "16 lowercase"},
      {std::string(kHead) + "0 E\n1 W\n", 4, "after the recording stopped"},
      {std::string(kHead) + "0 K d 87\n", 3, "wrong number"},
      {std::string(kHead) + "0 K p 87 -\n", 3, "d, r or u"},
      {std::string(kHead) + "0 K d 256 -\n", 3, "d, r or u"},
      {std::string(kHead) + "0 K d 87 xc\n", 3, "d, r or u"},
      {std::string(kHead) + "0 K d 87 \n", 3, "d, r or u"},
      {std::string(kHead) + "0 C =\n", 3, "1 to 4 bytes"},
      {std::string(kHead) + "0 C =abcde\n", 3, "1 to 4 bytes"},
      {std::string(kHead) + "0 C a\n", 3, "1 to 4 bytes"},
      {std::string(kHead) + "0 R 30\n", 3, "wrong number"},
      {std::string(kHead) + "0 R 30 -1\n", 3, "damaged size"},
      {std::string(kHead) + "0 O 2\n", 3, "0 (lost) or 1"},
      {std::string(kHead) + "0 W\n0 E\n0 K u 87 -\n", 5, "after the recording stopped"},
      {std::string(kHead) + "0 L =" + std::string(replay::kMaxLine, 'a') + "\n", 3, "longer than"},
  };
  for (const Case& k : cases) {
    replay::Parsed p = replay::parse(k.text);
    EXPECT_FALSE(p.replay) << k.says;
    EXPECT_EQ(p.error.line, k.line) << k.says << ": " << p.error.message();
    EXPECT_NE(p.error.message().find(k.says), std::string::npos) << p.error.message();
    EXPECT_EQ(p.error.message().find('\n'), std::string::npos);
  }
}

TEST(ReplayFormat, CommentsBlankLinesAndWindowsLineEndsAreRead) {
  replay::Parsed p = replay::parse("qiwen-replay 1\r\n# made by hand\r\nversion v9\r\n\r\n0 W\r\n# between\r\n3 T 5\r\n");
  ASSERT_TRUE(p.replay) << p.error.message();
  ASSERT_EQ(p.replay->events.size(), 2u);
  EXPECT_EQ(p.replay->events[1].a, 5);
}

TEST(ReplayFormat, TheReadersBoundsHold) {
  // Too many events: refused at the first one past the bound.
  std::string many = kHead;
  for (std::size_t i = 0; i <= replay::kMaxEvents; ++i) many += "0 W\n";
  replay::Parsed p = replay::parse(many);
  EXPECT_FALSE(p.replay);
  EXPECT_EQ(p.error.line, static_cast<int>(replay::kMaxEvents) + 3);
  // Too big: refused whatever it holds.
  std::string big = kHead;
  big += std::string(replay::kMaxBytes, '#');
  p = replay::parse(big);
  EXPECT_FALSE(p.replay);
  EXPECT_NE(p.error.message().find("larger"), std::string::npos);
  EXPECT_EQ(p.error.line, 3) << "the line the bound falls in";
  // A line of the longest length is read.
  std::string longest = std::string(kHead) + "0 L =" + std::string(replay::kMaxLine - 5, 'a') + "\n";
  p = replay::parse(longest);
  ASSERT_TRUE(p.replay) << p.error.message();
  EXPECT_EQ(p.replay->events[0].text.size(), replay::kMaxLine - 5);
}

// A file to play is read through once for its faults before it plays, then
// from its top.
TEST(ReplayFormat, AFileIsCheckedWholeBeforeItPlays) {
  const fs::path path =
      fs::temp_directory_path() / ("qiwen-replay-open-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  struct Case {
    const char* what;
    std::string text;
    int line;          // of the error (-1: it opens)
    std::string says;
  } cases[] = {
      {"a good file", std::string(kHead) + "0 W\n5 T 7\n", -1, ""},
      {"another version", "qiwen-replay 1\nversion v1.0\n0 W\n", 2, "made by version v1.0"},
      {"a fault far into it", std::string(kHead) + "0 W\n5 W\n3 W\n", 5, "goes back"},
      {"a damaged header", "qiwen-replay 1\ncolour blue\n", 2, "unknown header"},
  };
  for (const Case& k : cases) {
    {
      std::ofstream f(path, std::ios::binary);
      f << k.text;
    }
    replay::Opened o = replay::open(path.string(), "v9");
    if (k.line < 0) {
      ASSERT_TRUE(o.reader) << k.what << ": " << o.error.message();
      std::optional<replay::Event> e = o.reader->next();
      ASSERT_TRUE(e) << k.what;
      EXPECT_EQ(e->kind, replay::Kind::wait) << "from the top";
      e = o.reader->next();
      ASSERT_TRUE(e) << k.what;
      EXPECT_EQ(e->a, 7);
      EXPECT_FALSE(o.reader->next());
    } else {
      EXPECT_FALSE(o.reader) << k.what;
      EXPECT_EQ(o.error.line, k.line) << k.what;
      EXPECT_NE(o.error.message().find(k.says), std::string::npos) << o.error.message();
    }
  }
  fs::remove(path);
  replay::Opened o = replay::open(path.string(), "v9");
  EXPECT_FALSE(o.reader);
  EXPECT_EQ(o.error.message(), "the file cannot be read");
}

TEST(ReplayFormat, AnotherVersionIsNamed) {
  replay::Parsed p = replay::parse("qiwen-replay 1\n# x\nversion v1.0\n0 W\n");
  ASSERT_TRUE(p.replay);
  std::optional<replay::Error> e = replay::check_version(p.replay->header, "v1.1-pre1");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->message(), "line 3: made by version v1.0 of the game; this is v1.1-pre1");
  EXPECT_FALSE(replay::check_version(p.replay->header, "v1.0"));
}

// --- writing ----------------------------------------------------------------------

TEST(ReplayWriter, StopsAtItsBoundAndSaysSo) {
  struct Case {
    std::string text;  // of every line event written
    bool by_bytes;
  } cases[] = {{std::string(1000, 'x'), true}, {"", false}};
  for (const Case& k : cases) {
    std::string out;
    replay::Header h;
    h.version = "v9";
    replay::Writer w([&out](std::string_view s) { out += s; return std::string(); }, h);
    std::size_t written = 0;
    for (long long t = 0; w.add({t, replay::Kind::line, 0, 0, k.text}); ++t) ++written;
    EXPECT_TRUE(w.stopped());
    EXPECT_FALSE(w.add({0, replay::Kind::wait, 0, 0, ""}));
    EXPECT_LE(out.size(), replay::kMaxBytes);
    EXPECT_EQ(out.size(), w.bytes());
    if (k.by_bytes) {
      EXPECT_GT(out.size(), replay::kMaxBytes - 2000);
    }
    replay::Parsed p = replay::parse(out);
    ASSERT_TRUE(p.replay) << p.error.message();
    EXPECT_LE(p.replay->events.size(), replay::kMaxEvents);
    EXPECT_EQ(p.replay->events.size(), written + 1);
    EXPECT_EQ(p.replay->events.back().kind, replay::Kind::bound);
  }
}

// The bound event always has room: lines sized so that the last one that
// fits would leave less than the bound event needs.
TEST(ReplayWriter, KeepsRoomForItsBoundEvent) {
  std::string out;
  replay::Header h;
  h.version = "v9";
  replay::Writer w([&out](std::string_view s) { out += s; return std::string(); }, h);
  const std::size_t room = replay::kMaxBytes - w.bytes();
  const std::string bound = "0 E\n";
  std::size_t len = 1000;  // of a line "0 L =TEXT\n"
  while (room % len >= bound.size()) ++len;
  while (w.add({0, replay::Kind::line, 0, 0, std::string(len - 6, 'x')})) {
  }
  EXPECT_LE(out.size(), replay::kMaxBytes);
  EXPECT_EQ(out.substr(out.size() - bound.size()), bound);
  replay::Parsed p = replay::parse(out);
  ASSERT_TRUE(p.replay) << p.error.message();
}

// A write that fails stops the recording there: a later write that would
// succeed adds nothing, so the file is the game up to the failure.
TEST(ReplayWriter, AFailedWriteStopsIt) {
  std::string out;
  int puts = 0;
  replay::Header h;
  h.version = "v9";
  replay::Writer w(
      [&](std::string_view s) {
        if (++puts == 3) return std::string("No space left on device");
        out += s;
        return std::string();
      },
      h);
  EXPECT_TRUE(w.add({0, replay::Kind::wait, 0, 0, ""}));
  EXPECT_FALSE(w.add({1, replay::Kind::time, 5, 0, ""}));
  EXPECT_FALSE(w.add({2, replay::Kind::wait, 0, 0, ""}));
  EXPECT_TRUE(w.stopped());
  EXPECT_EQ(w.failure(), "No space left on device");
  EXPECT_EQ(puts, 3) << "nothing tried after the failure";
  replay::Parsed p = replay::parse(out);
  ASSERT_TRUE(p.replay) << p.error.message();
  EXPECT_EQ(p.replay->events.size(), 1u);
}

TEST(ReplayWriter, AFileSinkHasEveryEventOnDiskAtOnce) {
  const fs::path path = fs::temp_directory_path() / ("qiwen-replay-sink-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  {
    replay::Header h;
    h.version = "v9";
    replay::Writer w(replay::file_sink(create_file(path.string())), h);
    w.add({5, replay::Kind::wait, 0, 0, ""});
    // Still open: what a crash would leave.
    std::ifstream f(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    replay::Parsed p = replay::parse(text);
    ASSERT_TRUE(p.replay) << p.error.message();
    EXPECT_EQ(p.replay->events.size(), 1u);
  }
  fs::remove(path);
}

}  // namespace
}  // namespace qw
