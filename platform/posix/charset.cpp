#include "platform/posix/charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

#include "platform/text.h"
#ifndef __EMSCRIPTEN__
#include "platform/posix/big5.h"
#endif

namespace qw::term {

std::string charset_key(std::string_view name) {
  std::string n;
  for (char ch : name) {
    if (ch == '-' || ch == '_') continue;
    n += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return n;
}

bool charset_is_gbk(std::string_view name) {
  const std::string n = charset_key(name);
  return n == "GBK" || n == "GB18030" || n == "GB2312" || n == "EUCCN" || n == "CP936" || n == "MS936";
}

namespace {

// The character set named by a locale name such as "zh_CN.GBK@euro".
std::string_view charset_of(std::string_view locale) {
  std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return {};
  std::string_view cs = locale.substr(dot + 1);
  return cs.substr(0, cs.find('@'));
}

}  // namespace

namespace {

// Whether the user's locale's character set is one `is` accepts.
bool locale_is(bool (*is)(std::string_view)) {
  // Ask the C library when the locale is installed; put its own setting back
  // afterwards, since nothing else in the game depends on the locale.
  std::string before = std::setlocale(LC_CTYPE, nullptr);
  bool known = std::setlocale(LC_CTYPE, "") != nullptr;
  bool yes = known && is(nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, before.c_str());
  if (known) return yes;
  // Not installed here (a remote shell often names a locale the machine
  // lacks): the name still tells what the terminal at the other end shows.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return is(charset_of(v));
  }
  return false;
}

}  // namespace

bool locale_is_gbk() { return locale_is(charset_is_gbk); }

bool locale_is_big5() {
#ifdef __EMSCRIPTEN__
  return false;  // the page's terminal shows UTF-8
#else
  return locale_is(charset_is_big5);
#endif
}

std::string for_terminal(std::string_view gbk) {
  static const bool pass = locale_is_gbk();
#ifndef __EMSCRIPTEN__
  static const bool big5 = locale_is_big5();
  if (big5) return Big5Out().convert(gbk_to_utf8(gbk));
#endif
  return pass ? std::string(gbk) : gbk_to_utf8(gbk);
}

}  // namespace qw::term
