# The browser edition's default site, checked when the page is configured
# (cmake/web.cmake). Also run on its own by tests/web/site_test.mjs:
#   cmake -DSITE=... -P cmake/web-site.cmake

# The default site goes into the page's <meta name="qiwen-site">, where the
# page reads it with new URL() at start-up: it must be empty, an http(s)
# address with a host, or a relative one (a path, "." the page's folder),
# and nothing that would end the attribute.
function(qiwen_web_check_site site)
  if(site STREQUAL "")
    return()
  endif()
  set(rest "([/?#][^ \t\"<>\\]*)?$")
  if(site MATCHES "^https?://([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])(:([0-9]+))?${rest}")
    if(NOT CMAKE_MATCH_4 OR CMAKE_MATCH_4 LESS_EQUAL 65535)
      return()
    endif()
  elseif(NOT site MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:" AND NOT site MATCHES "^//" AND site MATCHES "^[^ \t\"<>\\]+$")
    return()
  endif()
  message(FATAL_ERROR "web: QIWEN_DEFAULT_SITE \"${site}\" is no address the page can use: "
                      "empty (no site), http(s)://host[:port][/path], or a relative path such as \".\"")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  qiwen_web_check_site("${SITE}")
endif()
