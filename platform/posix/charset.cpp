#include "platform/posix/charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

#include "platform/text.h"

namespace qw::term {

bool charset_is_gbk(std::string_view name) {
  std::string n;
  for (char ch : name) {
    if (ch == '-' || ch == '_') continue;
    n += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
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

bool locale_is_gbk() {
  // Ask the C library when the locale is installed; put its own setting back
  // afterwards, since nothing else in the game depends on the locale.
  std::string before = std::setlocale(LC_CTYPE, nullptr);
  bool known = std::setlocale(LC_CTYPE, "") != nullptr;
  bool gbk = known && charset_is_gbk(nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, before.c_str());
  if (known) return gbk;
  // Not installed here (a remote shell often names a locale the machine
  // lacks): the name still tells what the terminal at the other end shows.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return charset_is_gbk(charset_of(v));
  }
  return false;
}

std::string for_terminal(std::string_view gbk) {
  static const bool pass = locale_is_gbk();
  return pass ? std::string(gbk) : gbk_to_utf8(gbk);
}

}  // namespace qw::term
