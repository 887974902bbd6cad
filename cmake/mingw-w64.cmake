# Cross-builds qiwen.exe and the test executables for 64-bit Windows with
# Debian's mingw-w64 compiler (package g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#   cmake --build build-win -j
#
# The executables link the C and C++ runtimes and winpthread statically, so
# they run on a bare Windows (and under wine) without extra DLLs. When wine is
# installed, ctest runs the tests through it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QIWEN_MINGW_TRIPLE x86_64-w64-mingw32)
# The "posix" variant has the C++ threading library (std::thread, std::mutex);
# the "win32" one does not.
set(CMAKE_C_COMPILER ${QIWEN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QIWEN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QIWEN_MINGW_TRIPLE}-windres)

# Headers, libraries and CMake packages come from the Windows sysroot only,
# never from the Linux system (its libgtest is built for Linux); programs run
# during the build are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${QIWEN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest (and GoogleTest's test discovery) run the .exe files through wine.
find_program(QIWEN_WINE NAMES wine wine64)
if(QIWEN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QIWEN_WINE})
endif()
