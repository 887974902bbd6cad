// The login: the save code typed at start-up (and again from the control
// panel), the network question, and the check for a newer version.
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/download.h"

#include "shell/game.h"
#include "shell/prims.h"
#include "shell/state.h"

#ifndef QIWEN_DEFAULT_SITE
#define QIWEN_DEFAULT_SITE ""
#endif

namespace qw {

namespace {

const char kVersionFile[] = "data.txt";
const char kVersionPath[] = "/nvx/data.txt";
// The first line of the version file that announces a newer version.
const char kNewerVersion[] = "3";
const char kBadCode[] = "读入存档码错误,代码:0x01\n";

// A progress character (position 1 or 4) as its count; -1 when it is not one.
int progress_of(char ch) {
  std::size_t n = CN1.find(ch);
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

// The code ends the game: a progress character is not one.
[[noreturn]] void bad_code(Console& h) {
  h.set_attr(12);
  h.write(tr(kBadCode));
  wait(1);
  h.set_attr(7);
  // The line is shown again after the game's screen is gone, where the
  // player can still read it.
  h.quit(1, tr(kBadCode));
  std::abort();  // quit() never returns; a game with a bad code must not go on regardless
}

// Decodes a typed code into the globals, in the order the player sees the
// messages: coins, achievements, items, then both progress counts.
void decode(const std::string& typed, Console& h) {
  // Positions past the end of the word count as "0"; characters after the
  // fifth are ignored.
  auto at = [&typed](std::size_t i) { return i < typed.size() ? typed[i] : '0'; };
  coin = in_coin(std::string(1, at(0)));
  char_change(at(2), ac, 3, h);
  char_change(at(3), shop, 2, h);
  int first = progress_of(at(1));
  if (first < 0) bad_code(h);
  cs[1] = first;
  int second = progress_of(at(4));
  if (second < 0) bad_code(h);
  cs[2] = second;
}

// The network answer: one whole number; anything else counts as 0 and the
// rest of its line is thrown away, so the next read starts on a clean line.
int network_answer(Console& h) {
  std::optional<long long> n = h.read_int();
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
    cinclear();
    return 0;
  }
  return static_cast<int>(*n);
}

// Fetches the version file; true when it announces a newer version. A
// download that fails, or no usable site to fetch from, announces nothing:
// an old "data.txt" left from an earlier run is not read then. A refused
// site is told on the loading screen.
bool newer_version(Console& h) {
  const std::string base = h.site(site());
  if (base.empty()) return false;
  if (tell_refused_site(h, base)) return false;
  std::optional<std::string> got = h.fetch(base + kVersionPath, kVersionFile);
  if (!got) return false;
  std::string_view first(*got);
  first = first.substr(0, first.find('\n'));
  // A file written on Windows ends its lines with "\r\n".
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  return first == kNewerVersion;
}

}  // namespace

std::string site_refusal(const std::string& base) {
  if (base.empty()) return {};
  switch (download::address_fault(base + kVersionPath)) {
    case download::Fault::none:
      return {};
    case download::Fault::scheme:
      return tr("QIWEN_SITE 不是以 http:// 或 https:// 开头的网址,游戏不联网\n");
    case download::Fault::byte:
      return tr("QIWEN_SITE 含有空格、控制字符或非ASCII字符,游戏不联网\n");
  }
  return {};
}

bool tell_refused_site(Console& h, const std::string& base) {
  const std::string why = site_refusal(base);
  if (why.empty()) return false;
  const int attr = h.attr();
  h.set_attr(12);
  h.write(why);
  h.set_attr(attr);
  wait(1);
  return true;
}

std::string site() {
  // The environment wins even when it is empty: QIWEN_SITE= turns the
  // network off in a build that has a default site.
  const char* env = std::getenv("QIWEN_SITE");
  std::string base = env ? env : QIWEN_DEFAULT_SITE;
  while (!base.empty() && base.back() == '/') base.pop_back();  // the paths bring their own
  return base;
}

void read(Console& h) {
  h.show_cursor(true);
  cls();
  logo(h);
  h.set_attr(7);
  h.write(tr("当前版本:v1.1-pre1\n"));
  h.set_attr(8);
  h.write(tr("离线登录\n"));
  h.set_attr(10);
  h.write(tr("请输入读档码(./file/userdata.txt)\n"));
  h.set_attr(9);
  h.write(tr("初始存档码:") + std::string(1, C_O_I_N[0]) + "0000\n");
  h.set_attr(7);
  decode(h.read_word(), h);

  h.set_attr(10);
  h.write(tr("是否允许游戏访问您的网络?(0否/1是)\n"));
  h.set_attr(7);
  ly = network_answer(h);

  cls();
  h.set_attr(10);
  h.write(tr("资源加载中,请稍候...\n"));
  if (ly == 1 && newer_version(h)) news = 1;  // never set back to 0
  cls();
}

}  // namespace qw
