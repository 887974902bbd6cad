// The translations compiled into the game: one table per catalogue
// (po/zh_Hant.po, po/en.po), written at build time by cmake/po-tables.cmake.
// Each entry pairs an original text with its translation, both GBK.
#pragma once

#include <cstddef>

namespace qw {

struct CatalogueEntry {
  const char* id;    // the original text, as the source's literal holds it
  const char* text;  // the translation
};

struct Catalogue {
  const CatalogueEntry* entries;
  std::size_t size;
};

extern const Catalogue kCatalogueZhHant;
extern const Catalogue kCatalogueEn;

}  // namespace qw
