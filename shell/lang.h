// The language the game speaks: 简体 (the original), 繁體 or English.
//
// A text is looked up where it is written: tr() over the original's GBK
// literal gives the same text in the chosen language. The catalogues
// (po/*.po) are compiled into the game as tables of GBK texts keyed by the
// original's bytes (shell/catalogue.h); in 简体 tr() hands back its
// argument, so the original's bytes and behaviour stay exactly as they were.
#pragma once

#include <string>

namespace qw {

enum class Language { zh_Hans, zh_Hant, en };

namespace lang_detail {
extern Language g_current;
const char* translated(const char* gbk);
}  // namespace lang_detail

// Chooses the language of every text from now on. Called once by main,
// before the game draws; tests call it around a case and put 简体 back.
void set_language(Language l);

// The language chosen (简体 until set_language says otherwise).
Language language();

// The text `gbk` (an original literal, GBK bytes) in the language chosen:
// itself in 简体, and wherever the catalogue has no translation of it. The
// result is the argument or a catalogue entry, which lives as long as the
// program. Called where a text is written; tables of static data are
// translated at use, not at start-up.
inline const char* tr(const char* gbk) {
  return lang_detail::g_current == Language::zh_Hans ? gbk : lang_detail::translated(gbk);
}
// The same for an original held in a string (a shared piece's argument).
inline std::string tr(const std::string& gbk) { return tr(gbk.c_str()); }

}  // namespace qw
