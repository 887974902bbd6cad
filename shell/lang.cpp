#include "shell/lang.h"

#include <string_view>
#include <unordered_map>

#include "shell/catalogue.h"

namespace qw {

namespace lang_detail {

Language g_current = Language::zh_Hans;

namespace {

using Index = std::unordered_map<std::string_view, const char*>;

// A catalogue's entries by their original text, made the first time the
// language speaks (once per language, a few hundred entries).
const Index& index_of(const Catalogue& cat) {
  static Index hant, en;
  Index& idx = &cat == &kCatalogueZhHant ? hant : en;
  if (idx.empty())
    for (std::size_t i = 0; i < cat.size; ++i) idx.emplace(cat.entries[i].id, cat.entries[i].text);
  return idx;
}

}  // namespace

const char* translated(const char* gbk) {
  const Catalogue& cat = g_current == Language::zh_Hant ? kCatalogueZhHant : kCatalogueEn;
  const Index& idx = index_of(cat);
  auto it = idx.find(gbk);
  return it == idx.end() ? gbk : it->second;
}

}  // namespace lang_detail

void set_language(Language l) { lang_detail::g_current = l; }

Language language() { return lang_detail::g_current; }

}  // namespace qw
