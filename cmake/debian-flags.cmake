# -DQIWEN_DEB_BUILDFLAGS=ON: the game built with the Debian distribution's
# flags, as its packages are (dpkg-buildflags with every hardening feature:
# stack protector, _FORTIFY_SOURCE, format checks, read-only relocations,
# immediate binding, PIE). For the .deb (.ci/steps/50-install.sh,
# docs/install.md); a plain build is left as it is.
option(QIWEN_DEB_BUILDFLAGS "Build with the flags dpkg-buildflags gives (hardening=+all)" OFF)
if(QIWEN_DEB_BUILDFLAGS)
  find_program(QIWEN_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT QIWEN_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "QIWEN_DEB_BUILDFLAGS=ON needs dpkg-buildflags (Debian, Ubuntu: apt install dpkg-dev)")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${QIWEN_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE qiwen_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${qiwen_CPPFLAGS} ${qiwen_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${qiwen_LDFLAGS}")
  message(STATUS "dpkg-buildflags: ${qiwen_CPPFLAGS} ${qiwen_CXXFLAGS} | ${qiwen_LDFLAGS}")
endif()
