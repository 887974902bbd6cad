# Fuzz targets (fuzz/*.cpp, libFuzzer): configure with clang and
# -DQIWEN_FUZZ=ON; each fuzz/NAME.cpp becomes the program fuzz_NAME, its
# seed corpus in fuzz/corpus/NAME. The whole build then carries the
# fuzzer's coverage instrumentation (the game's code is what is explored)
# and AddressSanitizer and UndefinedBehaviorSanitizer. README: "Fuzzing".
option(QIWEN_FUZZ "Build the fuzz targets of fuzz/ (clang with libFuzzer)" OFF)
if(QIWEN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QIWEN_FUZZ needs clang (libFuzzer), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  set(qiwen_fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  add_compile_options(${qiwen_fuzz_flags})
  add_link_options(-fsanitize=address,undefined)
  file(GLOB qiwen_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
  foreach(src IN LISTS qiwen_fuzz_sources)
    get_filename_component(name ${src} NAME_WE)
    add_executable(fuzz_${name} ${src})
    # The terminal model of the tests, for the targets that check what a
    # terminal shows.
    target_sources(fuzz_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests/term/model/term_model.cpp)
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(fuzz_${name} PRIVATE qiwen_game)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
