# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged tree of each package
# before it is packed; changes only the Debian package, as Debian's policy
# asks (lintian checks it):
#   usr/bin/qiwen                 -> usr/games/qiwen (the data is still found
#                                    through ../share/qiwen)
#   usr/share/man/**/qiwen.6      -> qiwen.6.gz (gzip -9n)
#   usr/share/doc/qiwen/          +  copyright (machine-readable), changelog.gz
#   usr/share/lintian/overrides/  +  qiwen (the overrides, each with its reason)
#   the executable                   without the .comment and .note sections
# Every other package (the .tar.gz) keeps the plain tree of `cmake --install`.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(src ${CPACK_QIWEN_SOURCE_DIR}/packaging/debian)

function(qiwen_gzip file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

file(MAKE_DIRECTORY ${root}/games)
file(RENAME ${root}/bin/qiwen ${root}/games/qiwen)
file(REMOVE_RECURSE ${root}/bin)
if(CPACK_QIWEN_STRIP)
  execute_process(COMMAND ${CPACK_QIWEN_STRIP} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${root}/games/qiwen RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CPACK_QIWEN_STRIP} of games/qiwen failed")
  endif()
endif()

file(GLOB_RECURSE pages ${root}/share/man/*.6)
foreach(page ${pages})
  qiwen_gzip(${page})
endforeach()

set(doc ${root}/share/doc/qiwen)
file(MAKE_DIRECTORY ${doc})
configure_file(${src}/copyright ${doc}/copyright COPYONLY)
set(QIWEN_DEB_VERSION ${CPACK_DEBIAN_PACKAGE_VERSION})
set(QIWEN_MAINTAINER ${CPACK_DEBIAN_PACKAGE_MAINTAINER})
configure_file(${src}/changelog.in ${doc}/changelog @ONLY)
qiwen_gzip(${doc}/changelog)

file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
configure_file(${src}/lintian-overrides ${root}/share/lintian/overrides/qiwen COPYONLY)
