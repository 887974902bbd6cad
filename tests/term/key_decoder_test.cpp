// The key decoder on what terminals send: legacy bytes, CSI and SS3
// sequences, the kitty keyboard protocol, answers to queries, sequences
// split across reads, and garbage.
#include "platform/term/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace qw::term {
namespace {

Input key(int vk, bool ctrl = false, Input::Event ev = Input::press, bool exact = false) {
  Input in;
  in.vk = vk;
  in.ctrl = ctrl;
  in.event = ev;
  in.exact = exact;
  return in;
}

std::vector<Input> decode(std::string_view bytes, bool event_types = true) {
  KeyDecoder d;
  d.set_event_types(event_types);
  std::vector<Input> out;
  d.feed(bytes, out);
  d.flush(out);
  return out;
}

std::string show(const std::vector<Input>& v) {
  std::string s;
  for (const Input& in : v)
    s += "{type " + std::to_string(in.type) + " ev " + std::to_string(in.event) + " vk " + std::to_string(in.vk) +
         (in.ctrl ? " ctrl" : "") + (in.exact ? " exact" : "") + " flags " + std::to_string(in.flags) + "} ";
  return s;
}

TEST(KeyDecoder, LegacyBytes) {
  struct Case {
    std::string bytes;
    std::vector<Input> keys;
  } cases[] = {
      {"a", {key('A')}},
      {"D", {key('D')}},  // a letter by its upper case, whatever shift
      {"7", {key('7')}},
      {" ", {key(kVkSpace)}},
      {"!", {key(kVkNone)}},  // a key, but not one the game tests
      {"\x1a", {key('Z', true)}},  // Ctrl+Z, and the other chords of the game
      {"\x13\x05\x17\x01\x04", {key('S', true), key('E', true), key('W', true), key('A', true), key('D', true)}},
      {"\x03", {key('C', true)}},
      {"\r", {key(kVkReturn)}},  // Enter is not Ctrl+M, Tab not Ctrl+I
      {"\t", {key(kVkTab)}},
      {"\x7f", {key(kVkBack)}},
      {"\x1b", {key(kVkEscape)}},  // alone, once nothing else comes
      {"\x1b" "d", {key('D')}},     // Alt+D
      {"\x1b\x1a", {key('Z', true)}},  // Alt+Ctrl+Z
      {"\xe4\xbd\xa0" "a", {key(kVkNone), key('A')}},  // a typed 你 is one key
      {"\x1bOA", {key(0x26)}},  // up, in application cursor mode
      {"\x1bOp", {key(kVkNumpad0)}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes, false), c.keys) << show(decode(c.bytes, false));
}

TEST(KeyDecoder, KittySequences) {
  using E = Input::Event;
  struct Case {
    std::string bytes;
    std::vector<Input> keys;
  } cases[] = {
      {"\x1b[119u", {key('W', false, E::press, true)}},
      {"\x1b[119;1:1u", {key('W', false, E::press, true)}},
      {"\x1b[119;1:2u", {key('W', false, E::repeat, true)}},
      {"\x1b[119;1:3u", {key('W', false, E::release, true)}},
      {"\x1b[122;5u", {key('Z', true, E::press, true)}},            // Ctrl+Z
      {"\x1b[122;6:3u", {key('Z', true, E::release, true)}},        // Ctrl+Shift+Z up
      {"\x1b[97;2u", {key('A', false, E::press, true)}},            // Shift+A
      {"\x1b[57442u", {key(kVkControl, false, E::press, true)}},    // left Ctrl
      {"\x1b[57448;5:3u", {key(kVkControl, true, E::release, true)}},  // right Ctrl up
      {"\x1b[49u", {key('1', false, E::press, true)}},
      {"\x1b[57400u", {key(kVkNumpad0 + 1, false, E::press, true)}},  // the keypad's 1 is not '1'
      {"\x1b[13u\x1b[27u", {key(kVkReturn, false, E::press, true), key(kVkEscape, false, E::press, true)}},
      {"\x1b[1;1:3A", {key(0x26, false, E::release, true)}},  // up arrow released
      {"\x1b[3;5~", {key(0x2E, true, E::press, true)}},       // Ctrl+Delete
      {"\x1b[119:87u", {key('W', false, E::press, true)}},    // an alternate key is ignored
      {"\x1b[119;1:9u", {}},                                  // no such event
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << show(decode(c.bytes));
  // Without event types in force no release will come: nothing is exact.
  EXPECT_EQ(decode("\x1b[122;5u", false), std::vector<Input>{key('Z', true)});
}

// With text on, the characters keys type, for reading lines; the key
// events stay as they are.
TEST(KeyDecoder, TextOfTypedKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> text;
    bool gbk = false;
  } cases[] = {
      {"ASCII", "a7 ~", {"a", "7", " ", "~"}},
      {"UTF-8, one character", "\xe4\xbd\xa0", {"\xe4\xbd\xa0"}},
      {"a cut UTF-8 character is dropped", "\xe4\xbd" "a", {"a"}},
      {"UTF-8 of two and four bytes", "\xc3\xa9\xf0\x9f\x98\x80", {"\xc3\xa9", "\xf0\x9f\x98\x80"}},
      // Bytes of the UTF-8 form that are no character type nothing, as the
      // kitty text field's do.
      {"a C1 control in UTF-8", "\xc2\x82\xc2\x9f" "a", {"a"}},
      {"overlong forms", "\xc0\x80\xc1\x81\xe0\x80\xa0\xf0\x80\x80\x80" "a", {"a"}},
      {"a surrogate, past Unicode", "\xed\xa0\x80\xf4\x90\x80\x80" "a", {"a"}},
      {"GBK on a GBK terminal", "\xc4\xe3" "a", {"\xc4\xe3", "a"}, true},
      {"a GBK lead without its trail", "\xc4\x01", {}, true},
      {"controls, Escape, arrows type nothing", "\x03\r\x7f\t\x1b[D\x1bOP", {}},
      {"kitty: the text field", "\x1b[97;1;97u", {"a"}},
      {"kitty: several code points", "\x1b[97;1;97:98u", {"a", "b"}},
      {"kitty: a code point outside ASCII", "\x1b[20320;1;20320u", {"\xe4\xbd\xa0"}},
      {"kitty on a GBK terminal: ASCII only", "\x1b[20320;1;20320u\x1b[97u", {"a"}, true},
      {"kitty without the text field: the key's character", "\x1b[97u\x1b[49u", {"a", "1"}},
      {"kitty: Shift or Caps Lock on a letter", "\x1b[97;2u\x1b[97;65u\x1b[97;66u", {"A", "A", "a"}},
      {"kitty: Shift on another key is unknown", "\x1b[49;2u", {}},
      {"kitty: with Ctrl or Alt nothing", "\x1b[97;5u\x1b[97;3u", {}},
      {"kitty: a release types nothing", "\x1b[97;1:3;97u", {}},
      {"kitty: a repeat types again", "\x1b[97;1:2;97u", {"a"}},
      {"kitty: Enter, Backspace, keypad, modifiers", "\x1b[13u\x1b[127u\x1b[57399u\x1b[57441u", {}},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    d.set_event_types(true);
    d.set_text(true, c.gbk);
    std::vector<Input> out;
    d.feed(c.bytes, out);
    d.flush(out);
    std::vector<std::string> text;
    for (const Input& in : out)
      if (in.type == Input::text) text.emplace_back(in.typed());
    EXPECT_EQ(text, c.text) << c.name;
  }
  // The key events are the same with text on or off.
  std::vector<Input> with, without;
  KeyDecoder a, b;
  a.set_text(true);
  a.feed("a\x1b[D\xe4\xbd\xa0", with);
  b.feed("a\x1b[D\xe4\xbd\xa0", without);
  std::erase_if(with, [](const Input& in) { return in.type == Input::text; });
  EXPECT_EQ(with, without);
}

TEST(KeyDecoder, AnswersToTheConsolesQueries) {
  auto v = decode("\x1b[?11u\x1b[?62;22c\x1b[I\x1b[O");
  ASSERT_EQ(v.size(), 4u) << show(v);
  EXPECT_EQ(v[0].type, Input::kitty_flags);
  EXPECT_EQ(v[0].flags, 11);
  EXPECT_EQ(v[1].type, Input::device_attributes);
  EXPECT_EQ(v[2].type, Input::focus_in);
  EXPECT_EQ(v[3].type, Input::focus_out);
  EXPECT_EQ(decode("\x1b[?u")[0].flags, 0);
  EXPECT_TRUE(decode("\x1b[>1;4000;29c\x1b[?2026;2$y\x1b[<0;3;4M").empty()) << "answers not asked for";
}

// The bytes of several sequences, cut at every place, decode as a whole.
TEST(KeyDecoder, SequencesSplitAcrossReads) {
  const std::string stream = "\x1b[57442u\x1b[122;5u" "a\x1b[122;5:3u\x1bOB\xe4\xbd\xa0\x1b[?0u\x1b[?62c\x1a";
  auto whole = decode(stream);
  ASSERT_EQ(whole.size(), 9u) << show(whole);
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    KeyDecoder d;
    d.set_event_types(true);
    std::vector<Input> out;
    d.feed(stream.substr(0, cut), out);
    d.feed(stream.substr(cut), out);
    d.flush(out);
    EXPECT_EQ(out, whole) << "cut at " << cut << ": " << show(out);
  }
}

TEST(KeyDecoder, GarbageNeverSticks) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a huge key code", "\x1b[99999999999999999999u"},
      {"an endless parameter", "\x1b[" + std::string(500, '1')},
      {"an unknown final", "\x1b[1;2;3;4;5x"},
      {"a broken CSI", "\x1b[12\x80"},
      {"ESC inside a CSI", "\x1b[12\x1b"},
      {"a stray continuation", "\x80\xbf"},
      {"a cut UTF-8 lead", "\xe4"},
      {"SS3 and a control", "\x1bO\x01"},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    std::vector<Input> out;
    d.feed(c.bytes, out);
    d.flush(out);  // nothing more came for a while
    out.clear();
    d.feed("w", out);
    EXPECT_EQ(out, std::vector<Input>{key('W')}) << c.name << ": " << show(out);
  }
  // An over-long sequence ends at its final byte and what follows is keys.
  EXPECT_EQ(decode("\x1b[" + std::string(500, '1') + "u" + "w"), std::vector<Input>{key('W')});
  // A broken sequence's byte counts for itself.
  EXPECT_EQ(decode("\x1b[12\x01"), std::vector<Input>{key('A', true)});
}

TEST(KeyDecoder, RandomBytesInRandomReads) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> byte(0, 255), len(1, 40), pick(0, 9);
  const std::string alphabet = "\x1b[;:?u~0123456789ABCDOcIu\x03\x1a\x80\xe4";
  std::string bytes;
  for (int i = 0; i < 200000; ++i)
    bytes += pick(rng) < 6 ? alphabet[static_cast<std::size_t>(byte(rng)) % alphabet.size()] : static_cast<char>(byte(rng));
  KeyDecoder whole, split;
  whole.set_event_types(true);
  split.set_event_types(true);
  std::vector<Input> a, b;
  whole.feed(bytes, a);
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(len(rng)), bytes.size() - at);
    split.feed(std::string_view(bytes).substr(at, n), b);
    at += n;
  }
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b) << "the reads' sizes change nothing";
  for (const Input& in : a) {
    EXPECT_GE(in.vk, 0);
    EXPECT_LT(in.vk, 256);
  }
  whole.flush(a);
  a.clear();
  whole.feed("1", a);
  EXPECT_EQ(a, std::vector<Input>{key('1')});
}

}  // namespace
}  // namespace qw::term
