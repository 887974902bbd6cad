// The terminal text path: whatever the game writes, only the sequences the
// output model makes itself reach the terminal.
//
// Input: the first byte picks the terminal (bit 0: it shows UTF-8, so GBK
// is transcoded; otherwise GBK passes), then a script of calls as the
// terminal console makes them: writes of any bytes, attributes, clears, the
// cursor, message boxes, redraws, size changes, the line editor's moves
// (off the screen too) and erases, frames taken. Properties of
// everything taken:
//  - every ESC begins a CSI sequence of the kinds a screen is drawn with
//    (cursor moves, erases, SGR, the cursor and synchronized-output modes):
//    no other sequence (OSC titles, DCS, mode switches, resets);
//  - no control byte but the line break, carriage return, tab and backspace;
//    no DEL; no C1 control (raw, or in UTF-8);
//  - the text is whole characters: valid UTF-8 on a UTF-8 terminal, whole
//    GBK pairs on a GBK terminal (a lone lead byte would swallow the next).
#include <string>

#include "fuzz/fuzz.h"
#include "platform/term/term_output.h"

namespace {

bool is_final(unsigned char b) {
  constexpr std::string_view kFinals = "@ABCDEFGHJKLMPSTXdfhlmr";
  return kFinals.find(static_cast<char>(b)) != std::string_view::npos;
}

void check(std::string_view out, bool utf8) {
  std::size_t i = 0;
  while (i < out.size()) {
    const unsigned char b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      QW_FUZZ_CHECK(i + 1 < out.size() && out[i + 1] == '[');
      std::size_t j = i + 2;
      const bool priv = j < out.size() && out[j] == '?';
      if (priv) ++j;
      while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
      QW_FUZZ_CHECK(j < out.size() && is_final(static_cast<unsigned char>(out[j])));
      if (priv) QW_FUZZ_CHECK(out[j] == 'h' || out[j] == 'l');
      i = j + 1;
    } else if (b < 0x20 || b == 0x7F) {
      QW_FUZZ_CHECK(b == '\n' || b == '\r' || b == '\t' || b == '\b');
      ++i;
    } else if (b < 0x80) {
      ++i;
    } else if (utf8) {
      const std::size_t n = qw::fuzz::utf8_len(out, i);
      QW_FUZZ_CHECK(n > 0);
      i += n;
    } else {
      QW_FUZZ_CHECK(qw::fuzz::gbk_pair(out, i));
      i += 2;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qw::fuzz::Bytes in(data, size);
  const bool utf8 = in.byte() & 1;
  qw::term::TermOutput term(utf8);
  std::string frames;
  while (!in.empty()) {
    switch (in.byte() % 15) {
      case 0:
      case 1:
      case 2:
      case 3:
        term.write(in.take(in.byte() % 64));
        break;
      case 4:
        term.set_attr(in.byte());
        break;
      case 5:
        term.clear();
        break;
      case 6:
        term.cursor(in.byte() & 1);
        break;
      case 7: {
        const std::string caption(in.take(in.byte() % 16));
        term.box(caption, in.take(in.byte() % 64));
        break;
      }
      case 8:
        term.redraw();
        break;
      case 9: {
        const int rows = in.byte() % 64;
        term.set_size(rows, in.byte() % 160);
        break;
      }
      case 10: {  // the line editor's calls: a move anywhere, off the screen too
        const int row = static_cast<std::int8_t>(in.byte()), col = static_cast<std::int8_t>(in.byte());
        term.move_to({row * 3, col * 3});
        break;
      }
      case 11:
        term.erase_to_end();
        break;
      case 12:
        term.scrolled();
        break;
      default:
        term.take(frames);
        break;
    }
  }
  term.take(frames);
  check(frames, utf8);
  return 0;
}
