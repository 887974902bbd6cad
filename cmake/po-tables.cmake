# A catalogue as a table compiled into the game:
#
#   cmake -DPO=po/en.po -DNAME=kCatalogueEn -DOUT=<build>/lang/en.cpp -P cmake/po-tables.cmake
#
# Writes a C++ source defining the qw::Catalogue NAME (shell/catalogue.h):
# one entry per translated message of PO, its msgid and msgstr copied as the
# PO file writes them. A PO string is a C string literal's text (the same
# escapes), UTF-8, so the compiler makes it GBK as it does every literal of
# the game (cmake/gbk-literals.cmake): a character GBK lacks stops the build.
# Left out, as msgfmt leaves them out: the header, fuzzy entries, obsolete
# ("#~") ones and those without a translation. A missing PO file gives an
# empty table (the language then shows the original's texts).
#
# Plain CMake, so that a build needs no more than the compiler and cmake.

if(NOT DEFINED NAME OR NOT DEFINED OUT)
  message(FATAL_ERROR "usage: cmake -DPO=file.po -DNAME=kCatalogue... -DOUT=file.cpp -P po-tables.cmake")
endif()

set(entries "")
set(count 0)
if(EXISTS "${PO}")
  file(READ "${PO}" text)
  # CMake's lists split at ";" and are upset by "[" and "]": inside the
  # strings they become escapes of the same bytes, and the lines a list.
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE ";" "\\073" text "${text}")
  string(REPLACE "[" "\\133" text "${text}")
  string(REPLACE "]" "\\135" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(APPEND lines "")  # the last entry ends like the others

  set(state none)  # none, msgid, msgstr: which string a continuation extends
  set(id "")
  set(str "")
  set(fuzzy OFF)
  set(has_id OFF)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#,.*fuzzy")
      set(fuzzy ON)
    elseif(line MATCHES "^msgid (\".*\")$")
      set(id "${CMAKE_MATCH_1}")
      set(has_id ON)
      set(state msgid)
    elseif(line MATCHES "^msgstr (\".*\")$")
      set(str "${CMAKE_MATCH_1}")
      set(state msgstr)
    elseif(line MATCHES "^(\".*\")$" AND NOT state STREQUAL "none")
      if(state STREQUAL "msgid")
        string(APPEND id "\n     ${CMAKE_MATCH_1}")
      else()
        string(APPEND str "\n     ${CMAKE_MATCH_1}")
      endif()
    elseif(line MATCHES "^msg(ctxt|id_plural|str\\[)")
      message(FATAL_ERROR "${PO}: contexts and plural forms are not used by the game: ${line}")
    elseif(line STREQUAL "" OR line MATCHES "^#")
      # An entry ends at a blank line or at the comments of the next one.
      if(has_id AND NOT state STREQUAL "none")
        string(REGEX REPLACE "[\n ]*\"\"" "" id_content "${id}")
        string(REGEX REPLACE "[\n ]*\"\"" "" str_content "${str}")
        if(NOT fuzzy AND NOT id_content STREQUAL "" AND NOT str_content STREQUAL "")
          # One literal each (clang warns of literals joined in an array's
          # initializer): the pieces' texts run on.
          string(REPLACE "\"\n     \"" "" id "${id}")
          string(REPLACE "\"\n     \"" "" str "${str}")
          string(APPEND entries "    {${id},\n     ${str}},\n")
          math(EXPR count "${count} + 1")
        endif()
        set(has_id OFF)
        set(id "")
        set(str "")
        set(fuzzy OFF)
        set(state none)
      endif()
      if(line MATCHES "^#,.*fuzzy")
        set(fuzzy ON)
      endif()
    endif()
  endforeach()
endif()

# Declared extern first: a const object at namespace scope is the file's own.
if(count EQUAL 0)
  set(body "extern const Catalogue ${NAME};\nconst Catalogue ${NAME}{nullptr, 0};")
else()
  set(body "const CatalogueEntry kEntries[] = {\n${entries}};\n\n}  // namespace\n\nextern const Catalogue ${NAME};\nconst Catalogue ${NAME}{kEntries, ${count}};")
  set(body "namespace {\n\n${body}")
endif()
set(source "// Written by cmake/po-tables.cmake from ${PO}: edit the catalogue, not this.\n#include \"shell/catalogue.h\"\n\nnamespace qw {\n\n${body}\n\n}  // namespace qw\n")
file(WRITE "${OUT}" "${source}")
