// The notice board: two pages of the maker's announcements, loaded from
// strings/notice1.nvx and strings/notice2.nvx (under the working directory,
// else under the installed data directory) and laid out with one-byte
// markers.
#include <optional>
#include <string>

#include "platform/files.h"
#include "shell/game.h"
#include "shell/prims.h"

namespace qw {

namespace {

// More than any notice needs; a huge or binary file can't stall the board.
constexpr std::size_t kMaxNotice = 256 * 1024;
// A title line of eight double-byte characters and its line break.
constexpr std::size_t kTitleBytes = 17;
const std::string kWideBlank(54, ' ');    // "D"
const std::string kNarrowBlank(49, ' ');  // "E"

bool is_lead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
bool is_trail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// The length of the character that starts at text[i]: 2 for a GBK
// double-byte character, 1 otherwise (a lead byte without its trail byte
// stands alone).
std::size_t char_len(const std::string& text, std::size_t i) {
  if (is_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
      is_trail(static_cast<unsigned char>(text[i + 1])))
    return 2;
  return 1;
}

// Writes the body from `from` on. Only a byte outside a double-byte
// character is a marker, so a character whose trail byte is "D", "E" or "L"
// shows as itself.
// In English the ideographic space that joins words (joins_words), a blank
// being a line break here, shows as one plain blank in place of its two
// bytes.
void write_body(Console& h, const std::string& text, std::size_t from) {
  std::string run;  // bytes waiting to be written
  for (std::size_t i = from; i < text.size();) {
    std::size_t n = char_len(text, i);
    char ch = text[i];
    if (n == 2 && joins_words(text, i)) {
      run += ' ';
    } else if (n == 2) {
      run.append(text, i, 2);
    } else if (is_lead(static_cast<unsigned char>(ch))) {
      run += '?';  // a broken character: its lead byte alone would swallow the next byte
    } else if (ch == ' ') {
      run += '\n';
    } else if (ch == 'D') {
      run += kWideBlank;
    } else if (ch == 'E') {
      run += kNarrowBlank;
    } else if (ch == 'L') {
      h.write(run);
      run.clear();
      logo(h);
    } else {
      run += ch;
    }
    i += n;
  }
  h.write(run);
}

void show(Console& h, const std::string& text) {
  cls();
  // The title is the first 17 bytes; a character that straddles its end
  // goes with it whole.
  std::size_t end = 0;
  while (end < text.size() && end < kTitleBytes) end += char_len(text, end);
  // A broken character shows as "?", as in the body: a lead byte written
  // without its trail would swallow the line break after it.
  std::string title;
  for (std::size_t i = 0; i < end;) {
    const std::size_t n = char_len(text, i);
    if (n == 1 && is_lead(static_cast<unsigned char>(text[i])))
      title += '?';
    else
      title.append(text, i, n);
    i += n;
  }
  h.set_attr(9);
  h.write(title);
  h.write("\n");
  h.set_attr(7);
  write_body(h, text, end);
  h.write("\n");
  h.write(tr("<- A 上一页 | 下一页 D ->\n按任意键返回首页\n"));
}

}  // namespace

std::string notice_in(int page) { return notice_in(page, installed_data_dir()); }

std::string notice_in(int page, const std::string& installed_dir) {
  const std::string file = page == 1 ? "notice1.nvx" : "notice2.nvx";
  // The language's own notice first, where one is shipped (繁體 in
  // strings/zh_Hant/, English in strings/en/), then the original's. Of each,
  // a notice dropped into the working directory wins over the installed one;
  // what is not a regular file there counts as missing.
  const char* own = language() == Language::zh_Hant ? "strings/zh_Hant/" : language() == Language::en ? "strings/en/" : nullptr;
  std::optional<std::string> read;
  for (const char* dir : {own, "strings/"}) {
    if (!dir) continue;
    const std::string name = dir + file;
    read = read_regular_file("./" + name, kMaxNotice);
    if (!read && !installed_dir.empty()) read = read_regular_file(installed_dir + "/" + name, kMaxNotice);
    if (read) break;
  }
  if (!read) return {};
  const std::string& raw = *read;
  // Lines joined, each followed by "\n", the last one too; a line written
  // on Windows loses its "\r" as it would in text mode there.
  std::string text;
  text.reserve(raw.size() + 1);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

void notice(Console& h) { notice(h, installed_data_dir()); }

void notice(Console& h, const std::string& installed_dir) {
  // Both pages are loaded once for the whole visit.
  const std::string pages[2] = {notice_in(1, installed_dir), notice_in(2, installed_dir)};
  int page = 1;
  for (;;) {
    show(h, pages[page - 1]);
    pause();
    if (key(0x41))
      page = page == 1 ? 2 : 1;  // back, from page 1 round to page 2
    else if (key(0x44))
      page = page == 2 ? 1 : 2;  // on, from page 2 round to page 1
    else
      return;
  }
}

}  // namespace qw
