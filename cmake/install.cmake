# Installing and packaging the game.
#
#   cmake --install build --prefix PREFIX    bin/qiwen, share/qiwen/strings/ (and
#                                            its zh_Hant/, en/), share/man/man6/qiwen.6
#                                            (and zh_CN, zh_TW),
#                                            share/doc/qiwen/README.md
#   cd build && cpack -G DEB                 qiwen_<version>_<arch>.deb
#   cd build && cpack -G TGZ                 the same tree as a .tar.gz
#   cd build-win && cpack -G ZIP             (the Windows cross-build) qiwen.exe,
#                                            strings/ and README.md side by side
#
# The game finds its notice files relative to its own executable, so an
# installed tree works wherever it is moved to (platform/files.h).
include(GNUInstallDirs)

set(QIWEN_VERSION_SUFFIX "pre1" CACHE STRING "Pre-release tag of this version (empty for a release)")
set(QIWEN_MAINTAINER "qiwen maintainers <maintainers@qiwen.invalid>" CACHE STRING
    "The packages' maintainer, \"Name <address>\"")

if(WIN32)
  # One flat directory, as a Windows game is unpacked: the notice files in
  # strings/ next to qiwen.exe.
  set(QIWEN_INSTALL_BIN .)
  set(QIWEN_INSTALL_DATA .)
  set(QIWEN_INSTALL_DOC .)
else()
  set(QIWEN_INSTALL_BIN ${CMAKE_INSTALL_BINDIR})
  set(QIWEN_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/qiwen)
  set(QIWEN_INSTALL_DOC ${CMAKE_INSTALL_DOCDIR})
  # Where the executable looks for the data, from its own directory (public:
  # the tests check the lookup against it).
  file(RELATIVE_PATH qiwen_data_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/qiwen)
  target_compile_definitions(qiwen_platform PUBLIC QIWEN_DATA_FROM_BIN="${qiwen_data_from_bin}")
  # The English page, and one per language beside it (man/zh_CN, man/zh_TW).
  install(FILES man/qiwen.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  file(GLOB qiwen_man_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/man/*/qiwen.6)
  foreach(page IN LISTS qiwen_man_pages)
    get_filename_component(dir ${page} DIRECTORY)
    get_filename_component(lang ${dir} NAME)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/${lang}/man6)
  endforeach()
endif()

install(TARGETS qiwen RUNTIME DESTINATION ${QIWEN_INSTALL_BIN})
install(FILES strings/notice1.nvx strings/notice2.nvx DESTINATION ${QIWEN_INSTALL_DATA}/strings)
# A language's own notices, where shipped (strings/zh_Hant/, strings/en/).
foreach(lang zh_Hant en)
  file(GLOB qiwen_lang_notices CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/strings/${lang}/*.nvx)
  if(qiwen_lang_notices)
    install(FILES ${qiwen_lang_notices} DESTINATION ${QIWEN_INSTALL_DATA}/strings/${lang})
  endif()
endforeach()
install(FILES README.md DESTINATION ${QIWEN_INSTALL_DOC})

# --- Packages -----------------------------------------------------------------
set(CPACK_PACKAGE_NAME qiwen)
set(CPACK_PACKAGE_VENDOR "qiwen")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(QIWEN_VERSION_SUFFIX)
  string(APPEND CPACK_PACKAGE_VERSION "-${QIWEN_VERSION_SUFFIX}")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Chinese-character maze puzzle game for the terminal")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "新·奇纹迷阵录 (qiwen) is a puzzle game drawn with Chinese characters: lead 我 (you)\n"
       "out of mazes of walls (墙) and doors (门), one level after another, each hiding a\n"
       "trick. It plays in a terminal that shows Chinese text (UTF-8 or GBK); its texts\n"
       "are Simplified Chinese.")
set(CPACK_PACKAGE_CONTACT ${QIWEN_MAINTAINER})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME qiwen)
# Debian orders "1.1~pre1" before "1.1", as a pre-release should be.
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
if(QIWEN_VERSION_SUFFIX)
  string(APPEND CPACK_DEBIAN_PACKAGE_VERSION "~${QIWEN_VERSION_SUFFIX}")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QIWEN_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# curl fetches the version file when the player allows it; xdg-open opens
# the download page.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS curl)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xdg-utils)
# Debian's layout (the binary in /usr/games, compressed manual pages, the
# copyright file, the changelog, lintian's overrides): cmake/deb-layout.cmake
# on the staged tree.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/deb-layout.cmake)
set(CPACK_QIWEN_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(CPACK_QIWEN_STRIP ${CMAKE_STRIP})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
endif()
include(CPack)
