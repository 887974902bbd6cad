# The Windows cross-build of cmake/mingw-w64.cmake with clang instead of GCC:
# clang++ for x86_64-w64-mingw32 with Debian's mingw-w64 headers and GCC's
# mingw libraries (libstdc++, winpthread), linked by lld (GNU ld takes
# clang's objects with GCC's libraries badly: duplicate sections).
#
#   cmake -S . -B build-win-clang -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-clang.cmake
#
# The game's texts become GBK through cmake/gbk-literals.cmake's copies, as
# in every Clang build (Python 3 needed).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${QIWEN_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${QIWEN_MINGW_TRIPLE})
# clang does not find GCC's directory by itself when its name has a suffix
# (Debian's "12-posix"): GCC says where its libraries and C++ headers are.
execute_process(COMMAND ${QIWEN_MINGW_TRIPLE}-g++-posix -print-libgcc-file-name
                OUTPUT_VARIABLE qiwen_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${qiwen_libgcc}")
  message(FATAL_ERROR "${QIWEN_MINGW_TRIPLE}-g++-posix is needed for its libraries (Debian: g++-mingw-w64-x86-64-posix)")
endif()
get_filename_component(qiwen_gcc_dir ${qiwen_libgcc} DIRECTORY)
set(qiwen_cxx_headers ${qiwen_gcc_dir}/include/c++)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${qiwen_cxx_headers} ${qiwen_cxx_headers}/${QIWEN_MINGW_TRIPLE}
    ${qiwen_cxx_headers}/backward)
# The "posix" libstdc++ runs on winpthread, which GCC's driver adds itself.
# lld takes archives in any order, so the library can stand among the flags
# (a standard-libraries variable set here loses to the platform's cache entry
# on a fresh configure).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -fuse-ld=lld -L${qiwen_gcc_dir} -lpthread")
