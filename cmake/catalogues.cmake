# A catalogue (po/*.po) as a table compiled into the game: cmake/po-tables.cmake
# writes it at build time, again whenever the catalogue changes.
#
#   qiwen_catalogue(PO NAME SOURCES)   the table NAME (a qw::Catalogue) from PO,
#                                      its source appended to the list SOURCES
#
# The table's literals are UTF-8, as the catalogue's strings; a Clang-family
# compiler gets them GBK-escaped, as every other source
# (cmake/gbk-literals.cmake). A missing catalogue makes an empty table, and
# adding one reconfigures (po/ is watched).

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/po)
set(qiwen_po_tables ${CMAKE_CURRENT_LIST_DIR}/po-tables.cmake)

function(qiwen_catalogue po name sources)
  get_filename_component(base ${po} NAME_WE)
  set(table ${CMAKE_CURRENT_BINARY_DIR}/lang/${name}.cpp)
  set(depends ${qiwen_po_tables})
  if(EXISTS ${po})
    list(APPEND depends ${po})
  endif()
  if(DEFINED QIWEN_GBK_DIR)
    add_custom_command(OUTPUT ${table}
      COMMAND ${CMAKE_COMMAND} -DPO=${po} -DNAME=${name} -DOUT=${table}.utf8 -P ${qiwen_po_tables}
      COMMAND ${qiwen_gbk_python} ${qiwen_gbk_tool} ${table}.utf8 ${table}
      DEPENDS ${depends} ${qiwen_gbk_tool} COMMENT "Catalogue: ${base}" VERBATIM)
  else()
    add_custom_command(OUTPUT ${table}
      COMMAND ${CMAKE_COMMAND} -DPO=${po} -DNAME=${name} -DOUT=${table} -P ${qiwen_po_tables}
      DEPENDS ${depends} COMMENT "Catalogue: ${base}" VERBATIM)
  endif()
  set(${sources} ${${sources}} ${table} PARENT_SCOPE)
endfunction()

# The catalogue tools' own test (tools/po/: the extractor, the check, the
# OpenCC rerun), where Python is found.
if(QIWEN_TESTS)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND)
    cmake_language(DEFER CALL add_test NAME tools.po
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/tools/po_test.py)
    cmake_language(DEFER CALL set_tests_properties tools.po PROPERTIES LABELS tools)
  endif()
endif()
