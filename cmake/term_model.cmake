# The terminal model of the tests (tests/term/model): the terminal output's
# own tests use it, and so do the game tests that draw the whole chapter and
# the jet-pack flight through the terminal output (QIWEN_TERM_MODEL).
if(QIWEN_TESTS AND NOT WIN32)
  set(QIWEN_TERM_MODEL_SOURCES tests/term/model/term_model.cpp tests/term/model/mirror.cpp)
  target_sources(native_tests PRIVATE ${QIWEN_TERM_MODEL_SOURCES})
  target_sources(game_tests PRIVATE ${QIWEN_TERM_MODEL_SOURCES})
  target_compile_definitions(game_tests PRIVATE QIWEN_TERM_MODEL QIWEN_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
endif()
