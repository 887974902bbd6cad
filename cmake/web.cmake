# The browser edition: `emcmake cmake -S . -B build-web && cmake --build build-web`
# makes build-web/web/, a folder of static files (qiwen.html, its script,
# its WebAssembly, the notice files, xterm.js) that any web server serves.
# Included from CMakeLists.txt right after project() when the compiler is
# Emscripten's; the target settings are applied once the targets exist.

# Small is what a page wants; no tests or benchmarks for the browser (the
# page is tested end to end in tests/web/ with the native build's tests).
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "" FORCE)
endif()
# Linked whole (-flto): what the game never calls goes.
add_compile_options(-flto)
set(QIWEN_TESTS OFF CACHE BOOL "Build the tests")
set(QIWEN_BENCH OFF CACHE BOOL "Build the benchmarks when Google Benchmark is found")

# Debian's emcc finds its JavaScript tools (acorn) only through NODE_PATH.
set(QIWEN_WEB_NODE_PATH /usr/share/nodejs CACHE PATH "Where emcc's node finds acorn")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${QIWEN_WEB_NODE_PATH})

# xterm.js comes from npm (package.json, package-lock.json): installed into
# the source tree's node_modules when it is not there yet.
set(QIWEN_XTERM_DIR ${CMAKE_CURRENT_SOURCE_DIR}/node_modules/@xterm/xterm)
if(NOT EXISTS ${QIWEN_XTERM_DIR}/lib/xterm.js)
  find_program(QIWEN_NPM npm REQUIRED)
  message(STATUS "web: npm ci --omit=dev (xterm.js alone: the tests' drivers are development dependencies)")
  execute_process(COMMAND ${QIWEN_NPM} ci --omit=dev --ignore-scripts --no-audit --no-fund
                  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} RESULT_VARIABLE npm_result)
  if(NOT npm_result EQUAL 0 OR NOT EXISTS ${QIWEN_XTERM_DIR}/lib/xterm.js)
    message(FATAL_ERROR "web: npm ci did not install @xterm/xterm")
  endif()
endif()

# The page's own font (web/font_subset.py): Noto Sans Mono CJK SC, face 7 of
# Debian's fonts-noto-cjk collection, cut to the game's characters with
# fontTools (python3-fonttools, python3-brotli). Where either is missing the
# page is built without it and falls back to the system's fonts (CJK glyphs
# then may not be twice the Latin width); the configure step says so.
set(QIWEN_WEB_FONT /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc CACHE FILEPATH "The CJK monospace collection the page's font is cut from")
set(QIWEN_WEB_FONT_FACE 7 CACHE STRING "The face of Noto Sans Mono CJK SC in QIWEN_WEB_FONT")
set(QIWEN_WEB_FONT_FACE_TC 8 CACHE STRING "The face of Noto Sans Mono CJK TC in QIWEN_WEB_FONT (繁體's subset)")
set(QIWEN_WEB_FONT_COPYRIGHT /usr/share/doc/fonts-noto-cjk/copyright CACHE FILEPATH "Where the font's licence text is")
set(QIWEN_WEB_HAS_FONT OFF)
if(EXISTS ${QIWEN_WEB_FONT})
  # Debian's python3 first: a python3 of its own on PATH (pyenv) lacks fontTools.
  foreach(py /usr/bin/python3 python3)
    find_program(qiwen_py_${py} NAMES ${py} NO_CACHE)
    if(qiwen_py_${py})
      execute_process(COMMAND ${qiwen_py_${py}} -c "import fontTools.subset, brotli"
                      RESULT_VARIABLE py_result OUTPUT_QUIET ERROR_QUIET)
      if(py_result EQUAL 0)
        set(QIWEN_WEB_FONT_PYTHON ${qiwen_py_${py}})
        set(QIWEN_WEB_HAS_FONT ON)
        break()
      endif()
    endif()
  endforeach()
  # Each face must be the one its language wants: a collection whose faces
  # come in another order would give 繁體 the simplified forms.
  if(QIWEN_WEB_HAS_FONT)
    foreach(face_want "${QIWEN_WEB_FONT_FACE}:Noto Sans Mono CJK SC" "${QIWEN_WEB_FONT_FACE_TC}:Noto Sans Mono CJK TC")
      string(REPLACE ":" ";" face_want "${face_want}")
      list(GET face_want 0 face)
      list(GET face_want 1 want)
      execute_process(COMMAND ${QIWEN_WEB_FONT_PYTHON} -c
        "import sys; from fontTools.ttLib import TTFont; print(TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))['name'].getDebugName(4))"
        ${QIWEN_WEB_FONT} ${face} OUTPUT_VARIABLE face_name OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE face_result)
      if(NOT face_result EQUAL 0 OR NOT face_name STREQUAL want)
        message(FATAL_ERROR "web: face ${face} of ${QIWEN_WEB_FONT} is \"${face_name}\", not \"${want}\" "
                            "(QIWEN_WEB_FONT_FACE, QIWEN_WEB_FONT_FACE_TC)")
      endif()
    endforeach()
  endif()
  if(NOT QIWEN_WEB_HAS_FONT)
    message(WARNING "web: no python3 with fontTools and brotli (apt-get install python3-fonttools python3-brotli): "
                    "the page is built without its own font and uses the system's")
  endif()
else()
  message(WARNING "web: ${QIWEN_WEB_FONT} is missing (apt-get install fonts-noto-cjk): "
                  "the page is built without its own font and uses the system's")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/web-site.cmake)

function(qiwen_web_setup)
  set(out ${CMAKE_BINARY_DIR}/web)
  set(src ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(qiwen PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${out})
  target_link_options(qiwen PRIVATE
    # The game's blocking calls await the page's events.
    -sASYNCIFY
    -flto
    # The small allocator: the game allocates little and frees less.
    -sMALLOC=emmalloc
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # Debian's emcc crashes in its HTML minifier otherwise.
    -sMINIFY_HTML=0
    "SHELL:--shell-file ${CMAKE_BINARY_DIR}/web-shell/qiwen.html"
    # First in qiwen.js: compiled as it streams in (web/compile-hint.js).
    "SHELL:--extern-pre-js ${src}/web/compile-hint.js"
    "SHELL:--pre-js ${src}/web/pre.js"
    # Replays: every game recorded, a button to save it, a dropped file played.
    "SHELL:--pre-js ${src}/web/replay.js"
    # The notice board's files, where the game looks for them.
    "SHELL:--preload-file ${src}/strings@/strings")
  set_property(TARGET qiwen APPEND PROPERTY LINK_DEPENDS
    ${CMAKE_BINARY_DIR}/web-shell/qiwen.html ${src}/web/compile-hint.js ${src}/web/pre.js ${src}/web/replay.js ${src}/strings/notice1.nvx ${src}/strings/notice2.nvx)
  # The page: the site it names (QIWEN_DEFAULT_SITE; empty: none, as in the
  # terminal edition; "." would be the page's own folder) and its font.
  set(QIWEN_WEB_SITE "${QIWEN_DEFAULT_SITE}")
  qiwen_web_check_site("${QIWEN_WEB_SITE}")
  if(QIWEN_WEB_HAS_FONT)
    # Two faces, declared before web/lang.js runs; a page loads the one its
    # language uses (web/lang.js starts it, web/page.js waits for it).
    set(QIWEN_WEB_FONT_CSS "@font-face { font-family: 'qiwen-mono'; src: url(qiwen-mono.woff2) format('woff2'); font-display: block; } @font-face { font-family: 'qiwen-mono-tc'; src: url(qiwen-mono-tc.woff2) format('woff2'); font-display: block; }")
  else()
    set(QIWEN_WEB_FONT_CSS "/* built without its own font (cmake/web.cmake): the system's */")
  endif()
  configure_file(${src}/web/qiwen.html ${CMAKE_BINARY_DIR}/web-shell/qiwen.html @ONLY)
  # The service worker caches every file of the page, of the fonts the one
  # the page draws in.
  set(names qiwen.html qiwen.js qiwen.wasm qiwen.data lang.js page.js xterm.js xterm.css qiwen.webmanifest icon.svg)
  set(fonts)
  if(QIWEN_WEB_HAS_FONT)
    set(fonts qiwen-mono.woff2 qiwen-mono-tc.woff2)
  endif()
  foreach(list names fonts)
    list(TRANSFORM ${list} PREPEND "'")
    list(TRANSFORM ${list} APPEND "'")
  endforeach()
  list(JOIN names ", " QIWEN_WEB_FILES)
  list(JOIN fonts ", " QIWEN_WEB_FONTS)
  configure_file(${src}/web/sw.js ${out}/sw.js @ONLY)
  # The page's own scripts, its manifest and icon, and xterm.js beside them.
  # The scripts the login runs go out with web/compile-hint.js first: at 4x
  # CPU throttling a cold load's largest cost was compiling xterm.js's
  # functions one by one on the page's thread as they were first called.
  set(files ${src}/web/lang.js ${src}/web/page.js ${QIWEN_XTERM_DIR}/lib/xterm.js
      ${src}/web/qiwen.webmanifest ${src}/web/icon.svg ${QIWEN_XTERM_DIR}/css/xterm.css)
  set(copies)
  foreach(f ${files})
    get_filename_component(name ${f} NAME)
    if(name MATCHES "\\.js$")
      add_custom_command(OUTPUT ${out}/${name}
        COMMAND ${CMAKE_COMMAND} -DHEAD=${src}/web/compile-hint.js -DIN=${f} -DOUT=${out}/${name}
                -P ${src}/cmake/web-prepend.cmake
        DEPENDS ${f} ${src}/web/compile-hint.js ${src}/cmake/web-prepend.cmake VERBATIM)
    else()
      add_custom_command(OUTPUT ${out}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${out}/${name} DEPENDS ${f} VERBATIM)
    endif()
    list(APPEND copies ${out}/${name})
  endforeach()
  # xterm.js's licence goes with it.
  add_custom_command(OUTPUT ${out}/xterm-LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${QIWEN_XTERM_DIR}/LICENSE ${out}/xterm-LICENSE.txt
    DEPENDS ${QIWEN_XTERM_DIR}/LICENSE VERBATIM)
  list(APPEND copies ${out}/xterm-LICENSE.txt)
  if(QIWEN_WEB_HAS_FONT)
    # Every text the page can draw, as KIND:FILE (web/font_subset.py): the
    # game's and its console's literals, the notice board's files, the
    # page's own texts. A language adds its catalogue here (utf8:FILE).
    file(GLOB cpp CONFIGURE_DEPENDS ${src}/shell/*.cpp ${src}/shell/*.h ${src}/screens/*.cpp ${src}/screens/*.h
         ${src}/levels/*.cpp ${src}/levels/*.h ${src}/platform/*.cpp ${src}/platform/replay/*.cpp ${src}/platform/term/*.cpp
         ${src}/platform/web/*.cpp)
    file(GLOB gbk CONFIGURE_DEPENDS ${src}/strings/*.nvx ${src}/strings/en/*.nvx)
    set(utf8 ${src}/web/qiwen.html ${src}/web/lang.js ${src}/web/page.js ${src}/web/replay.js ${src}/po/en.po)
    set(texts)
    foreach(kind cpp gbk utf8)
      foreach(f ${${kind}})
        list(APPEND texts ${kind}:${f})
      endforeach()
    endforeach()
    add_custom_command(OUTPUT ${out}/qiwen-mono.woff2 ${out}/qiwen-mono-LICENSE.txt
      COMMAND ${QIWEN_WEB_FONT_PYTHON} ${src}/web/font_subset.py ${QIWEN_WEB_FONT} ${QIWEN_WEB_FONT_FACE}
              ${out}/qiwen-mono.woff2 ${out}/qiwen-mono-LICENSE.txt ${QIWEN_WEB_FONT_COPYRIGHT} ${texts}
      DEPENDS ${src}/web/font_subset.py ${src}/tools/po/extract.py ${src}/tools/po/pofile.py ${src}/tools/gbk_literals.py
              ${QIWEN_WEB_FONT} ${cpp} ${gbk} ${utf8} VERBATIM)
    # 繁體's: the same texts (the pictures, the banner), its catalogue and notices.
    file(GLOB gbk_tc CONFIGURE_DEPENDS ${src}/strings/zh_Hant/*.nvx)
    set(texts_tc utf8:${src}/po/zh_Hant.po)
    foreach(f ${gbk_tc})
      list(APPEND texts_tc gbk:${f})
    endforeach()
    add_custom_command(OUTPUT ${out}/qiwen-mono-tc.woff2 ${out}/qiwen-mono-tc-LICENSE.txt
      COMMAND ${QIWEN_WEB_FONT_PYTHON} ${src}/web/font_subset.py ${QIWEN_WEB_FONT} ${QIWEN_WEB_FONT_FACE_TC}
              ${out}/qiwen-mono-tc.woff2 ${out}/qiwen-mono-tc-LICENSE.txt ${QIWEN_WEB_FONT_COPYRIGHT} ${texts} ${texts_tc}
      DEPENDS ${src}/web/font_subset.py ${src}/tools/po/extract.py ${src}/tools/po/pofile.py ${src}/tools/gbk_literals.py
              ${QIWEN_WEB_FONT} ${cpp} ${gbk} ${utf8} ${src}/po/zh_Hant.po ${gbk_tc} VERBATIM)
    list(APPEND copies ${out}/qiwen-mono.woff2 ${out}/qiwen-mono-LICENSE.txt ${out}/qiwen-mono-tc.woff2
         ${out}/qiwen-mono-tc-LICENSE.txt)
  endif()
  add_custom_target(qiwen_page ALL DEPENDS ${copies})
endfunction()
cmake_language(DEFER CALL qiwen_web_setup)
