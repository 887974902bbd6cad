#include "shell/choose_lang.h"

#include <string>

namespace qw {

namespace {

// Lower case, "_" as "-".
std::string folded(std::string_view s) {
  std::string out;
  for (char ch : s) out += ch == '_' ? '-' : (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
  return out;
}

}  // namespace

std::optional<Language> language_named(std::string_view name) {
  const std::string n = folded(name);
  if (n == "zh-hans") return Language::zh_Hans;
  if (n == "zh-hant") return Language::zh_Hant;
  if (n == "en") return Language::en;
  return std::nullopt;
}

const char* language_name(Language l) {
  switch (l) {
    case Language::zh_Hant: return "zh-Hant";
    case Language::en: return "en";
    default: return "zh-Hans";
  }
}

std::optional<Language> language_of_tag(std::string_view tag) {
  // The tag alone: no character set (".UTF-8") and no modifier ("@euro").
  tag = tag.substr(0, tag.find_first_of(".@"));
  const std::string t = folded(tag);
  std::string_view rest = t;
  const std::string_view first = rest.substr(0, rest.find('-'));
  if (first == "en") return Language::en;
  if (first != "zh") return std::nullopt;
  std::optional<Language> by_region;
  while (rest.find('-') != std::string_view::npos) {
    rest = rest.substr(rest.find('-') + 1);
    const std::string_view sub = rest.substr(0, rest.find('-'));
    if (sub == "hant") return Language::zh_Hant;
    if (sub == "hans") return Language::zh_Hans;
    if (sub == "tw" || sub == "hk" || sub == "mo") by_region = Language::zh_Hant;
  }
  return by_region.value_or(Language::zh_Hans);
}

Language language_of_env(const LocaleEnv& env) {
  std::string_view list = env.language;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    if (auto l = language_of_tag(list.substr(0, colon))) return *l;
    list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
  }
  for (std::string_view v : {env.lc_all, env.lc_messages, env.lang})
    if (!v.empty()) return language_of_tag(v).value_or(Language::zh_Hans);
  return Language::zh_Hans;
}

Language choose_language(const char* option, std::string_view qiwen_lang, const LocaleEnv& env) {
  if (option)
    if (auto l = language_named(option)) return *l;
  if (auto l = language_named(qiwen_lang)) return *l;
  return language_of_env(env);
}

}  // namespace qw
