#include "platform/console.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/download_limits.h"
#include "platform/files.h"
#include "platform/gbk_char.h"

namespace qw {

namespace {
Console* g_console = nullptr;

bool is_space(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; }
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }
}  // namespace

Console& con() {
  if (!g_console) throw std::logic_error("no console installed");
  return *g_console;
}

void install(Console* c) { g_console = c; }

bool Leaves::by(int k, bool with_ctrl) const {
  if (any) {
    for (const char* b = but; *b; ++b)
      if (static_cast<unsigned char>(*b) == k) return false;
    return true;
  }
  if (vk == 0) return false;
  if (ctrl && k == kVkControl) return true;
  return k == vk && (!ctrl || with_ctrl);
}

std::optional<std::string> Console::fetch(const std::string& url, const std::string& file) {
  if (!download(url, file)) return std::nullopt;
  return read_regular_file(file, static_cast<std::size_t>(DownloadLimits{}.max_bytes));
}

bool Console::write_file(const std::string& path, std::string_view bytes) { return replace_file(path, bytes); }

void Console::set_attr(int attr) {
  if (attr != attr_) lead_ = -1;
  attr_ = attr;
  apply_attr(attr);
}

void Console::clear() {
  lead_ = -1;
  clear_screen();
}

void Console::write(std::string_view gbk) {
  if (gbk.empty()) return;
  if (lead_ >= 0) {  // the held lead byte and the rest
    std::string joined(1, static_cast<char>(lead_));
    joined.append(gbk);
    lead_ = -1;
    write(joined);
    return;
  }
  // Does the text end in a lead byte that waits? A byte that cannot lead
  // ends a character (alone or as a trail), and every lead byte can also
  // trail: the run of lead bytes at the end pairs up from its start, and an
  // odd one out is the lead that waits.
  std::size_t run = 0;
  while (run < gbk.size() && gbk::is_lead(static_cast<unsigned char>(gbk[gbk.size() - 1 - run]))) ++run;
  if (run % 2 == 1) {
    lead_ = static_cast<unsigned char>(gbk.back());
    gbk.remove_suffix(1);
  }
  if (!gbk.empty()) write_text(gbk);
}

bool Console::fill() {
  if (pos_ < buf_.size()) return true;
  buf_ = read_line();
  buf_ += '\n';
  pos_ = 0;
  return true;
}

std::string Console::read_word() {
  std::string word;
  if (failed_) return word;
  for (;;) {
    fill();
    while (pos_ < buf_.size() && is_space(buf_[pos_])) ++pos_;
    if (pos_ < buf_.size()) break;
  }
  while (pos_ < buf_.size() && !is_space(buf_[pos_])) word += buf_[pos_++];
  return word;
}

std::optional<long long> Console::read_int() {
  if (failed_) return std::nullopt;
  for (;;) {
    fill();
    while (pos_ < buf_.size() && is_space(buf_[pos_])) ++pos_;
    if (pos_ < buf_.size()) break;
  }
  std::size_t p = pos_;
  bool neg = false;
  if (buf_[p] == '+' || buf_[p] == '-') {
    neg = buf_[p] == '-';
    ++p;
  }
  if (p >= buf_.size() || !is_digit(buf_[p])) {
    failed_ = true;  // like cin, nothing is taken from the line
    return std::nullopt;
  }
  // The magnitude, up to what a long long holds with this sign; all the
  // digits are taken either way, as cin takes them.
  const unsigned long long limit = neg ? 9223372036854775808ULL : 9223372036854775807ULL;
  unsigned long long v = 0;
  bool overflow = false;
  while (p < buf_.size() && is_digit(buf_[p])) {
    const unsigned d = static_cast<unsigned>(buf_[p++] - '0');
    if (v > (limit - d) / 10) overflow = true;
    if (!overflow) v = v * 10 + d;
  }
  pos_ = p;
  if (overflow) {
    failed_ = true;
    return std::nullopt;
  }
  if (!neg) return static_cast<long long>(v);
  return v == limit ? -9223372036854775807LL - 1 : -static_cast<long long>(v);
}

std::optional<long long> Console::read_line_int() {
  failed_ = false;
  std::optional<long long> v = read_int();
  failed_ = false;
  discard_line();  // the rest of the number's line (at least its line break)
  return v;
}

void Console::discard_line() {
  fill();
  while (pos_ < buf_.size() && buf_[pos_] != '\n') ++pos_;
  if (pos_ < buf_.size()) ++pos_;
}

}  // namespace qw
