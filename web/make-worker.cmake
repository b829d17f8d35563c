# Writes the site's service worker (OUT) from its template (IN): the files it
# keeps (FILES, names in the site folder SITE) and the name of this build, a
# digest of their content, so that any change to any of them makes a new one.
#   cmake -DIN=sw.js -DOUT=site/sw.js -DSITE=site "-DFILES=index.html;..." -P make-worker.cmake
set(digests "")
set(KEPT "'./'")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND KEPT ", '${file}'")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 BUILD)
configure_file(${IN} ${OUT} @ONLY)

# The folder holds the site and nothing else: what an older build left
# there is not served, packed or kept.
file(GLOB present RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM present ${FILES} sw.js)
foreach(stale IN LISTS present)
  file(REMOVE_RECURSE ${SITE}/${stale})
endforeach()
