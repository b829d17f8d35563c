# Copies a script or stylesheet from npm into the site, less its last line's
# pointer to a source map (the site carries none, and the browser would ask).
file(READ ${IN} text)
string(REGEX REPLACE "\n?/[/*]# sourceMappingURL=[^\n]*\n?$" "\n" text "${text}")
file(WRITE ${OUT} "${text}")
