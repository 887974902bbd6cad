// Which language the player gets: --lang, then QIWEN_LANG, then the locale.
// Pure: main hands in the option and the environment's values.
#pragma once

#include <optional>
#include <string_view>

#include "shell/lang.h"

namespace qw {

// The language a name given to --lang or QIWEN_LANG stands for: "zh-Hans",
// "zh-Hant" or "en" (case and "-" or "_" do not matter). Nothing for any
// other name.
std::optional<Language> language_named(std::string_view name);

// The name --lang gives `l`: "zh-Hans", "zh-Hant" or "en".
const char* language_name(Language l);

// The language of one locale or language tag ("zh_TW.UTF-8", "zh-Hant-HK",
// "en_GB", "zh-TW" as a browser says it): a Hant script or the region TW,
// HK or MO is 繁體 (a Hans script wins over the region), any other zh is
// 简体, en is English. Nothing for another language, C or POSIX.
std::optional<Language> language_of_tag(std::string_view tag);

// The environment's say, as gettext reads it: LANGUAGE (a list joined by
// ":", its first entry of a language the game speaks) when it is set, then
// the first of LC_ALL, LC_MESSAGES and LANG that is set decides. Nothing
// set, C, POSIX or a language the game does not speak: 简体.
struct LocaleEnv {
  std::string_view language, lc_all, lc_messages, lang;
};
Language language_of_env(const LocaleEnv& env);

// The whole order: --lang's value when given (nullptr: not given; main has
// refused a name language_named() does not know), else QIWEN_LANG when it
// names a language, else the locale.
Language choose_language(const char* option, std::string_view qiwen_lang, const LocaleEnv& env);

}  // namespace qw
