# The game's texts: UTF-8 in the sources, GBK bytes at run time, whatever
# the compiler (docs/compilers.md says why this way).
#
# - GCC converts its literals itself: -fexec-charset=GBK (glibc's iconv).
# - MSVC likewise: /execution-charset:.936 (code page 936 is GBK).
#   (/utf-8 would set the execution character set too, and MSVC refuses it
#   together with /execution-charset.)
# - Every other compiler (Clang, Apple clang, emcc, clang-cl) knows only
#   UTF-8 as execution character set. For those, the build writes a copy of
#   every source and header of the project into ${build}/gbk, the same tree,
#   in which tools/gbk_literals.py has turned each non-ASCII character of an
#   ordinary literal into its GBK bytes as octal escapes; a #line directive keeps
#   diagnostics and __FILE__ on the real file. Every target of this directory
#   compiles the copies, and each of its include directories inside the
#   project is preceded by its copy, so an include finds the converted header
#   first. A copy is remade when its source (or the converter) changes; a copy
#   whose source is gone is deleted at the next configure.
#
# Included once from CMakeLists.txt, before the targets: the conversion of
# the targets runs when this directory's CMakeLists.txt has been read, so it
# covers every target added here (game, tests, benchmarks, fuzzers, ...).

set(qiwen_gbk_root ${CMAKE_CURRENT_SOURCE_DIR})

# The converter's own test, whatever the compiler (the copies are made with
# it wherever a Clang builds).
if(QIWEN_TESTS)
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_FOUND)
    cmake_language(DEFER DIRECTORY ${qiwen_gbk_root} CALL add_test NAME tools.gbk_literals
      COMMAND ${Python3_EXECUTABLE} ${qiwen_gbk_root}/tests/tools/gbk_literals_test.py)
    cmake_language(DEFER DIRECTORY ${qiwen_gbk_root} CALL set_tests_properties tools.gbk_literals
      PROPERTIES LABELS tools)
    # This file in a small project of its own, built with clang (skipped
    # without one): the copies, remade on an edit, none left stale.
    if(NOT CMAKE_CROSSCOMPILING)
      cmake_language(DEFER DIRECTORY ${qiwen_gbk_root} CALL add_test NAME tools.gbk_build
        COMMAND bash ${qiwen_gbk_root}/tests/tools/gbk_build_test.sh ${qiwen_gbk_root})
      cmake_language(DEFER DIRECTORY ${qiwen_gbk_root} CALL set_tests_properties tools.gbk_build
        PROPERTIES LABELS tools SKIP_RETURN_CODE 77)
    endif()
  endif()
endif()

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-finput-charset=UTF-8 -fexec-charset=GBK)
  return()
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "MSVC")
  add_compile_options(/source-charset:utf-8 /execution-charset:.936)
  return()
elseif(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
  add_compile_options(/source-charset:utf-8)
else()
  add_compile_options(-finput-charset=UTF-8)
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The interpreter itself rather than a version manager's shim in front of it
# (pyenv's costs a tenth of a second per file converted).
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
  OUTPUT_VARIABLE qiwen_gbk_python OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE qiwen_gbk_found)
if(NOT qiwen_gbk_found EQUAL 0 OR NOT EXISTS "${qiwen_gbk_python}")
  set(qiwen_gbk_python ${Python3_EXECUTABLE})
endif()
set(QIWEN_GBK_DIR ${CMAKE_BINARY_DIR}/gbk)
set(qiwen_gbk_tool ${CMAKE_CURRENT_LIST_DIR}/../tools/gbk_literals.py)
get_filename_component(qiwen_gbk_tool ${qiwen_gbk_tool} ABSOLUTE)

# The copy of PATH (absolute) when PATH lies in the project's tree and not in
# the build tree; otherwise empty.
function(qiwen_gbk_copy_of path out)
  set(${out} "" PARENT_SCOPE)
  file(RELATIVE_PATH rel ${qiwen_gbk_root} ${path})
  if(rel MATCHES "^\\.\\./" OR rel STREQUAL ".." OR IS_ABSOLUTE "${rel}")
    return()
  endif()
  file(RELATIVE_PATH in_build ${CMAKE_BINARY_DIR} ${path})
  if(NOT in_build MATCHES "^\\.\\.")
    return()
  endif()
  if(rel STREQUAL "")
    set(${out} ${QIWEN_GBK_DIR} PARENT_SCOPE)
  else()
    set(${out} ${QIWEN_GBK_DIR}/${rel} PARENT_SCOPE)
  endif()
endfunction()

# A list of include directories with the copy of each one in the project
# placed right before it.
function(qiwen_gbk_include_list in out)
  set(result)
  foreach(dir IN LISTS in)
    set(plain ${dir})
    if(dir MATCHES "^\\$<BUILD_INTERFACE:([^>]*)>$")
      set(plain ${CMAKE_MATCH_1})
    endif()
    if(NOT plain MATCHES "\\$<" AND IS_ABSOLUTE "${plain}")
      qiwen_gbk_copy_of(${plain} copy)
      if(copy)
        list(APPEND result ${copy})
      endif()
    endif()
    list(APPEND result ${dir})
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(qiwen_gbk_literals)
  get_property(targets DIRECTORY ${qiwen_gbk_root} PROPERTY BUILDSYSTEM_TARGETS)
  set(files)       # every source and header to copy, absolute
  set(shared)      # sources compiled by more than one target
  set(compiled)    # the targets whose sources become the copies
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    list(APPEND compiled ${target})
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(src IN LISTS sources)
      if(src MATCHES "\\$<" OR NOT src MATCHES "\\.(cpp|cc|cxx|h|hh|hpp)$")
        continue()
      endif()
      get_filename_component(src ${src} ABSOLUTE BASE_DIR ${dir})
      qiwen_gbk_copy_of(${src} copy)
      if(copy)
        if(src IN_LIST files)
          list(APPEND shared ${src})
        endif()
        list(APPEND files ${src})
      endif()
    endforeach()
  endforeach()

  # Every header of the project, found from wherever an include may look:
  # all top directories but the build trees (any holding a CMakeCache.txt, and
  # every build* one, as .gitignore has them: CI keeps a whole Debian root in
  # build-bare/), the hidden ones and node_modules.
  file(GLOB tops LIST_DIRECTORIES true ${qiwen_gbk_root}/*)
  foreach(top IN LISTS tops)
    get_filename_component(name ${top} NAME)
    if(NOT IS_DIRECTORY ${top} OR name MATCHES "^\\." OR name MATCHES "^build" OR name STREQUAL "node_modules"
       OR EXISTS ${top}/CMakeCache.txt)
      continue()
    endif()
    qiwen_gbk_copy_of(${top} copy)
    if(NOT copy)
      continue()
    endif()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${top}/*.h ${top}/*.hh ${top}/*.hpp)
    list(FILTER headers EXCLUDE REGEX "/node_modules/")
    list(APPEND files ${headers})
  endforeach()
  file(GLOB headers CONFIGURE_DEPENDS ${qiwen_gbk_root}/*.h ${qiwen_gbk_root}/*.hpp)
  list(APPEND files ${headers})
  list(REMOVE_DUPLICATES files)

  set(outputs)
  set(header_outputs)
  foreach(src IN LISTS files)
    qiwen_gbk_copy_of(${src} copy)
    file(RELATIVE_PATH rel ${qiwen_gbk_root} ${src})
    add_custom_command(OUTPUT ${copy}
      COMMAND ${qiwen_gbk_python} ${qiwen_gbk_tool} ${src} ${copy}
      DEPENDS ${src} ${qiwen_gbk_tool}
      COMMENT "GBK literals: ${rel}"
      VERBATIM)
    list(APPEND outputs ${copy})
    if(NOT src MATCHES "\\.(cpp|cc|cxx)$" OR src IN_LIST shared)
      list(APPEND header_outputs ${copy})
    endif()
  endforeach()
  # The headers, made before anything compiles. A source's copy is made by
  # the one target that compiles it (an output of two targets would be made
  # twice at once by make, and is refused by Xcode); one that more targets
  # compile is made here first, so that they all find it made.
  add_custom_target(qiwen_gbk_literals DEPENDS ${header_outputs})

  # No stale copies: a copy whose source is gone would still be found.
  file(GLOB_RECURSE existing ${QIWEN_GBK_DIR}/*)
  foreach(old IN LISTS existing)
    list(FIND outputs ${old} at)
    if(at EQUAL -1)
      file(REMOVE ${old})
    endif()
  endforeach()

  foreach(target IN LISTS compiled)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(converted)
    foreach(src IN LISTS sources)
      set(use ${src})
      if(NOT src MATCHES "\\$<")
        get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${dir})
        list(FIND files ${abs} at)
        if(NOT at EQUAL -1)
          qiwen_gbk_copy_of(${abs} use)
        endif()
      endif()
      list(APPEND converted ${use})
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${converted})
    foreach(property INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(includes ${target} ${property})
      if(includes)
        qiwen_gbk_include_list("${includes}" includes)
        set_property(TARGET ${target} PROPERTY ${property} ${includes})
      endif()
    endforeach()
    add_dependencies(${target} qiwen_gbk_literals)
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${qiwen_gbk_root} CALL qiwen_gbk_literals)
