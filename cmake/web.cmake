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
  message(STATUS "web: npm ci (xterm.js)")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PUPPETEER_SKIP_DOWNLOAD=1 ${QIWEN_NPM} ci --ignore-scripts --no-audit --no-fund
                  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} RESULT_VARIABLE npm_result)
  if(NOT npm_result EQUAL 0 OR NOT EXISTS ${QIWEN_XTERM_DIR}/lib/xterm.js)
    message(FATAL_ERROR "web: npm ci did not install @xterm/xterm")
  endif()
endif()

function(qiwen_web_setup)
  set(out ${CMAKE_BINARY_DIR}/web)
  set(src ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(qiwen PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${out})
  target_link_options(qiwen PRIVATE
    # The game's blocking calls await the page's events.
    -sASYNCIFY
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    # Debian's emcc crashes in its HTML minifier otherwise.
    -sMINIFY_HTML=0
    "SHELL:--shell-file ${src}/web/qiwen.html"
    "SHELL:--pre-js ${src}/web/pre.js"
    # Replays: every game recorded, a button to save it, a dropped file played.
    "SHELL:--pre-js ${src}/web/replay.js"
    # The notice board's files, where the game looks for them.
    "SHELL:--preload-file ${src}/strings@/strings")
  set_property(TARGET qiwen APPEND PROPERTY LINK_DEPENDS
    ${src}/web/qiwen.html ${src}/web/pre.js ${src}/web/replay.js ${src}/strings/notice1.nvx ${src}/strings/notice2.nvx)
  # The page's own script and xterm.js beside it.
  set(files ${src}/web/page.js ${QIWEN_XTERM_DIR}/lib/xterm.js ${QIWEN_XTERM_DIR}/css/xterm.css)
  set(copies)
  foreach(f ${files})
    get_filename_component(name ${f} NAME)
    add_custom_command(OUTPUT ${out}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${out}/${name} DEPENDS ${f} VERBATIM)
    list(APPEND copies ${out}/${name})
  endforeach()
  # xterm.js's licence goes with it.
  add_custom_command(OUTPUT ${out}/xterm-LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${QIWEN_XTERM_DIR}/LICENSE ${out}/xterm-LICENSE.txt
    DEPENDS ${QIWEN_XTERM_DIR}/LICENSE VERBATIM)
  list(APPEND copies ${out}/xterm-LICENSE.txt)
  add_custom_target(qiwen_page ALL DEPENDS ${copies})
endfunction()
cmake_language(DEFER CALL qiwen_web_setup)
