# A text file as Windows' Notepad reads it: lines ending in CR LF, and UTF-8
# marked as such at its start, so that the Polish letters show; @VERSION@
# is the game's version, @YEARS@ the years of COPYRIGHT.
#   cmake -DIN=FILE -DOUT=FILE -DVERSION=X.Y.Z -DYEARS=YYYY -P windows-text.cmake
file(READ ${IN} text)
string(CONFIGURE "${text}" text @ONLY)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 utf8_mark)
file(WRITE ${OUT} "${utf8_mark}${text}")
