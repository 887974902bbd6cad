# cmake -DHEAD=FILE -DIN=FILE -DOUT=FILE -P web-prepend.cmake: OUT is HEAD
# then IN (the page's scripts with web/compile-hint.js first).
file(READ ${HEAD} head)
file(READ ${IN} body)
file(WRITE ${OUT} "${head}${body}")
