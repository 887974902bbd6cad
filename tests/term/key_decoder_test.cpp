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
  EXPECT_TRUE(decode("\x1b[>1;4000;29c\x1b[<0;3;4M\x1b[2;2$y").empty()) << "answers not asked for";
  // DECRQM's answers, about win32-input-mode and any other mode.
  struct Case {
    std::string bytes;
    int mode, state;
  } modes[] = {
      {"\x1b[?9001;2$y", kWin32InputMode, kModeReset},  // xterm.js, before the mode is set
      {"\x1b[?9001;1$y", kWin32InputMode, kModeSet},
      {"\x1b[?9001;0$y", kWin32InputMode, kModeUnknown},
      {"\x1b[?9001$y", kWin32InputMode, kModeUnknown},
      {"\x1b[?2026;4$y", 2026, kModeAlwaysReset},
      {"\x1b[?9001;77$y", kWin32InputMode, kModeUnknown},  // no such state
  };
  for (const Case& c : modes) {
    auto got = decode(c.bytes);
    ASSERT_EQ(got.size(), 1u) << show(got);
    EXPECT_EQ(got[0].type, Input::mode_state);
    EXPECT_EQ(got[0].mode, c.mode) << c.bytes.substr(1);
    EXPECT_EQ(got[0].flags, c.state) << c.bytes.substr(1);
  }
}

std::vector<Input> decode_win32(std::string_view bytes, std::vector<std::string>* text = nullptr) {
  KeyDecoder d;
  d.set_win32(true);
  d.set_text(text != nullptr);
  std::vector<Input> out;
  d.feed(bytes, out);
  d.flush(out);
  std::vector<Input> keys;
  for (const Input& in : out) {
    if (in.type == Input::text && text) text->emplace_back(in.typed());
    if (in.type != Input::text) keys.push_back(in);
  }
  return keys;
}

// Windows key records (win32-input-mode), as xterm.js and Windows Terminal
// send them: CSI Vk ; Sc ; Uc ; Kd ; Cs ; Rc _.
TEST(KeyDecoder, Win32InputModeRecords) {
  using E = Input::Event;
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Input> keys;
    std::vector<std::string> text;
  } cases[] = {
      {"D down and up", "\x1b[68;32;100;1;0;1_\x1b[68;32;100;0;0;1_",
       {key('D', false, E::press, true), key('D', false, E::release, true)}, {"d"}},
      {"Shift+D types D", "\x1b[16;42;0;1;16;1_\x1b[68;32;68;1;16;1_",
       {key(kVkShift, false, E::press, true), key('D', false, E::press, true)}, {"D"}},
      {"Ctrl+C: Ctrl, then C with Ctrl, typing nothing", "\x1b[17;29;0;1;8;1_\x1b[67;46;3;1;8;1_",
       {key(kVkControl, true, E::press, true), key('C', true, E::press, true)}, {}},
      {"right Ctrl", "\x1b[90;44;26;1;4;1_", {key('Z', true, E::press, true)}, {}},
      {"Alt+D types nothing", "\x1b[68;32;100;1;2;1_", {key('D', false, E::press, true)}, {}},
      {"AltGr (right Alt and left Ctrl) types", "\x1b[81;16;64;1;9;1_", {key('Q', true, E::press, true)}, {"@"}},
      {"Caps Lock and Num Lock change nothing", "\x1b[87;17;87;1;160;1_", {key('W', false, E::press, true)}, {"W"}},
      {"Enter, Backspace, Escape, an arrow, the keypad",
       "\x1b[13;28;13;1;0;1_\x1b[8;14;8;1;0;1_\x1b[27;1;27;1;0;1_\x1b[38;72;0;1;256;1_\x1b[97;79;49;1;32;1_",
       {key(kVkReturn, false, E::press, true), key(kVkBack, false, E::press, true),
        key(kVkEscape, false, E::press, true), key(kVkUp, false, E::press, true),
        key(kVkNumpad0 + 1, false, E::press, true)},
       {"1"}},
      {"a character of no key (an input method)", "\x1b[0;0;20320;1;0;1_\x1b[0;0;20320;0;0;1_",
       {key(kVkNone, false, E::press, true), key(kVkNone, false, E::release, true)}, {"\xe4\xbd\xa0"}},
      {"one beyond the BMP, in two halves", "\x1b[0;0;55357;1;0;1_\x1b[0;0;56832;1;0;1_",
       {key(kVkNone, false, E::press, true)}, {"\xf0\x9f\x98\x80"}},
      {"a lone second half types nothing", "\x1b[0;0;56832;1;0;1_", {key(kVkNone, false, E::press, true)}, {}},
      {"fields left out: key 0, up", "\x1b[_\x1b[65_", {key(kVkNone, false, E::release, true), key('A', false, E::release, true)}, {}},
      {"a key code past 255 is none", "\x1b[300;0;0;1;0;1_", {key(kVkNone, false, E::press, true)}, {}},
      {"a huge field", "\x1b[65;0;99999999999999;1;0;1_", {key('A', false, E::press, true)}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> text;
    auto got = decode_win32(c.bytes, &text);
    EXPECT_EQ(got, c.keys) << c.name << ": " << show(got);
    EXPECT_EQ(text, c.text) << c.name;
  }
  // Without the mode set, a record is an answer nobody asked for.
  EXPECT_TRUE(decode("\x1b[68;32;100;1;0;1_a").size() == 1) << show(decode("\x1b[68;32;100;1;0;1_a"));
  // Legacy bytes still decode with the mode on (what came before it took).
  EXPECT_EQ(decode_win32("a\x03"), (std::vector<Input>{key('A'), key('C', true)}));
}

// Strings and reports that are not keys: each consumed whole between two
// keys, with text on, whatever the console is reading; nothing of them is a
// key or typed text.
TEST(KeyDecoder, StringsAndReportsAreNoKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    bool gbk = false;
  } cases[] = {
      {"OSC 11 answer, BEL", "\x1b]11;rgb:0000/0000/0000\x07"},
      {"OSC 11 answer, ST", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\"},
      {"OSC 52 clipboard", "\x1b]52;c;" + std::string(3000, 'Q') + "==\x07"},
      {"OSC with UTF-8 and controls in it", "\x1b]2;\xe4\xb8\x9c\x03\x01\r\n\x1b\\"},
      {"DCS (XTGETTCAP answer)", "\x1bP1+r736d756c78=1B5B\x1b\\"},
      {"DCS (DECRQSS answer)", "\x1bP1$r0;1m\x1b\\"},
      {"APC (kitty graphics answer)", "\x1b_Gi=31;OK\x1b\\"},
      {"PM", "\x1b^privacy message 123\x1b\\"},
      {"SOS", "\x1bXstart of string wasd\x1b\\"},
      {"8-bit OSC, 8-bit ST", "\x9d" "11;rgb:0/0/0\x9c"},
      {"8-bit DCS, 7-bit ST", "\x90" "1$r0m\x1b\\"},
      {"8-bit APC, PM, SOS, BEL", "\x9f" "a\x07\x9e" "b\x07\x98" "c\x07"},
      {"8-bit CSI: a mouse report", "\x9b<0;3;4M"},
      {"X10 mouse click", "\x1b[M !!\x1b[M#!!"},
      {"X10 mouse, coordinates past 95", "\x1b[M \xc8\xff"},
      {"X10 mouse, UTF-8 coordinates (1005)", "\x1b[M \xc2\x88\xc3\x80"},
      {"X10 mouse, a coordinate 127", "\x1b[M \x7f!"},
      {"SGR mouse press and release", "\x1b[<0;12;5M\x1b[<0;12;5m\x1b[<64;1;1M"},
      {"urxvt mouse", "\x1b[32;12;5M"},
      {"cursor position report", "\x1b[12;40R\x1b[1;80R"},
      {"the console's own queries answered late", "\x1b[?0u\x1b[?62;22c\x1b[?9001;2$y\x1b[>0;10;1c"},
      {"a CSI string of 8-bit bytes", "\x1b[1;2\x9bu"},
      {"stray continuation and C1 bytes", "\x80\x85\x9c\xbf\xc0\xc1\xf8\xff"},
      {"GBK: a string with GBK text", "\x1b]2;\xc4\xe3\xba\xc3\x07", true},
      {"GBK: X10 mouse past 95", "\x1b[M \xc8\xc8", true},
      {"GBK: bytes that begin no pair", "\x80\xff", true},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    d.set_event_types(true);
    d.set_text(true, c.gbk);
    std::vector<Input> out;
    d.feed("1" + c.bytes + "w", out);
    d.flush(out);
    std::vector<Input> keys;
    std::string text;
    for (const Input& in : out) (in.type == Input::key ? keys.push_back(in) : (void)(text += in.typed()));
    EXPECT_EQ(keys, (std::vector<Input>{key('1'), key('W')})) << c.name << ": " << show(out);
    EXPECT_EQ(text, "1w") << c.name;
  }
}

// How strings end when they do not end as they should.
TEST(KeyDecoder, StringsCutShortOrEndless) {
  using E = Input::Event;
  // Another sequence ends a string: the exact protocols' keys all begin with
  // ESC, so none is lost in a string that never ends.
  EXPECT_EQ(decode("\x1b]11;rgb:0/0/0\x1b[119u"), std::vector<Input>{key('W', false, E::press, true)});
  EXPECT_EQ(decode("\x1bPxyz\x1b\x1b[A"), std::vector<Input>{key(kVkUp, false, E::press, true)});
  // CAN and SUB cancel it; what follows is keys.
  EXPECT_EQ(decode("\x1b]0;title\x18w\x1b_abc\x1aw"), (std::vector<Input>{key('W'), key('W')}));
  // Nothing came for a while (flush): dropped, the next byte is a key.
  {
    KeyDecoder d;
    std::vector<Input> out;
    d.feed("\x1b]52;c;QUFB", out);
    EXPECT_TRUE(d.pending());
    d.flush(out);
    d.feed("w", out);
    EXPECT_EQ(out, std::vector<Input>{key('W')});
  }
  // A string of the longest payload taken is still taken whole, cut into
  // reads anywhere; one byte more and it is garbage that never ends: the
  // bytes after the bound are read afresh.
  const std::string longest(static_cast<std::size_t>(KeyDecoder::kMaxStringBytes), 'w');
  EXPECT_TRUE(decode("\x1b]52;" + longest.substr(4) + "\x07").empty());
  {
    KeyDecoder d;
    std::vector<Input> out;
    const std::string s = "\x1bP" + longest + "\x1b\\1";
    for (std::size_t at = 0; at < s.size(); at += 4093) d.feed(std::string_view(s).substr(at, 4093), out);
    EXPECT_EQ(out, std::vector<Input>{key('1')});
  }
  EXPECT_EQ(decode("\x1b_" + longest + "ab\x07"), (std::vector<Input>{key('A'), key('B'), key('G', true)}));
  // An X10 report cut short by a control: that byte stands for itself.
  EXPECT_EQ(decode("\x1b[M \x03"), std::vector<Input>{key('C', true)});
  // F3 with modifiers is still F3, beside the reports that look like it.
  EXPECT_EQ(decode("\x1b[1;5R\x1b[R"), (std::vector<Input>{key(0x72, true, E::press, true), key(0x72, false, E::press, true)}));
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

namespace qw::term {
namespace {

// Pieces of what a terminal sends and when they arrive (ms), on the
// decoder's clock; in between, the backend expires what has waited its time
// out, as its poll would, and once more at the end.
std::vector<Input> decode_at(std::vector<std::pair<Ms, std::string>> pieces) {
  KeyDecoder d;
  std::vector<Input> out;
  for (const auto& [t, bytes] : pieces) {
    while (d.pending() && d.deadline() < t) d.expire(d.deadline(), out);
    d.feed(t, bytes, out);
  }
  if (d.pending()) d.expire(d.deadline(), out);
  EXPECT_FALSE(d.pending());
  return out;
}

// An answer split in transit is one answer, its tail never keys; a lone
// ESC, Alt+key and the keys that begin with ESC act as before.
TEST(KeyDecoder, ASequenceSplitInTransitIsStillOneSequence) {
  struct Case {
    const char* what;
    std::string head, tail;
    std::vector<Input> keys;  // what the pieces and a "9" after them give
  };
  const std::vector<Input> nine{key('9')};
  const Case cases[] = {
      {"OSC 11, cut in its colour", "\x1b]11;rgb:0000/", "0000/0000\x1b\\9", nine},
      {"OSC 11, cut in its ST", "\x1b]11;rgb:0000/0000/0000\x1b", "\\9", nine},
      {"OSC 11 ended by BEL", "\x1b]11;r", "gb:1a1a/1a1a/1a1a\x07" "9", nine},
      {"an SGR mouse report", "\x1b[<0;12", ";5M9", nine},
      {"an SGR mouse release, 8-bit CSI", "\x9b<", "0;12;5m9", nine},
      {"a cursor position report", "\x1b[12;4", "0R9", nine},
      {"a DCS answer", "\x1bP1+r736d", "756c78=1B5B\x1b\\9", nine},
      {"an APC answer", "\x1b_Gi=3", "1;OK\x1b\\9", nine},
      {"an X10 mouse report", "\x1b[M ", "!!9", nine},
      {"an 8-bit CSI alone", "\x9b", "<0;12;5m9", nine},
      {"an SGR mouse report cut after its marker", "\x1b[<", "0;12;5M9", nine},
      {"an 8-bit DCS alone", "\x90", "1+r736d756c78=1B5B\x9c" "9", nine},
      {"an OSC cut after its first byte", "\x1b]1", "1;rgb:0000/0000/0000\x1b\\9", nine},
      {"an overlong CSI (48 bytes at most), cut in its skip", "\x1b[" + std::string(50, '1'), "1R9", nine},
  };
  for (const Case& c : cases)
    for (Ms gap : {Ms{200}, Ms{1000}}) {
      EXPECT_EQ(decode_at({{0, c.head}, {gap, c.tail}}), c.keys) << c.what << ", " << gap << " ms apart";
    }
  // The wait runs from the last byte: an answer in three pieces, each within
  // the wait of the one before, the whole longer than one wait.
  const Ms part = KeyDecoder::kSplitMs * 2 / 3;
  EXPECT_EQ(decode_at({{0, "\x1b]11;rgb:"}, {part, "0000/0000"}, {2 * part, "/0000\x1b\\9"}}), nine);
  // Past the wait the head is dropped and what follows is read afresh.
  EXPECT_EQ(decode_at({{0, "\x1b[<0;12"}, {KeyDecoder::kSplitMs + 1, "9"}}), nine);
}

TEST(KeyDecoder, EscapeAndAltKeysActAsBeforeOnTheClock) {
  struct Case {
    const char* what;
    std::vector<std::pair<Ms, std::string>> pieces;
    std::vector<Input> keys;
  };
  const Ms esc = KeyDecoder::kEscMs;
  const Case cases[] = {
      {"Alt+0 in one read", {{0, "\x1b" "0"}}, {key('0')}},
      {"Alt+0 in two, within the ESC's wait", {{0, "\x1b"}, {esc - 1, "0"}}, {key('0')}},
      {"Escape, then 0", {{0, "\x1b"}, {esc, "0"}}, {key(kVkEscape), key('0')}},
      {"Escape alone", {{0, "\x1b"}}, {key(kVkEscape)}},
      {"an arrow in two reads", {{0, "\x1b"}, {10, "[A"}}, {key(0x26)}},
      {"Alt+] alone is nothing, a key after it acts", {{0, "\x1b]"}, {esc, "0"}}, {key('0')}},
      {"Alt+[ alone the same", {{0, "\x1b["}, {esc, "0"}}, {key('0')}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_at(c.pieces), c.keys) << c.what << ": " << show(decode_at(c.pieces));

  // At start-up a lone ESC waits as long as the answers may take.
  KeyDecoder d;
  std::vector<Input> out;
  d.set_least_wait(300);
  d.feed(0, "\x1b", out);
  EXPECT_EQ(d.deadline(), 300);
  d.feed(299, "0", out);
  d.set_least_wait(0);
  d.feed(400, "\x1b", out);
  EXPECT_EQ(d.deadline(), 400 + esc);
  EXPECT_TRUE(d.expire(400 + esc, out));
  EXPECT_EQ(out, (std::vector<Input>{key('0'), key(kVkEscape)})) << show(out);
}

}  // namespace
}  // namespace qw::term
