#!/bin/sh
# The games folder is relative to the prefix, as GNUInstallDirs' folders
# are: a build with -DCMAKE_INSTALL_PREFIX=/usr -DOPRYCHY_INSTALL_GAMESDIR=bin
# installs DESTDIR/usr/bin/oprychy and its launcher, whatever folder cmake
# was started from, and its packages hold the game there too.  The home page
# given with -DOPRYCHY_URL is the .deb's, the RPM's and the metainfo's.  (The
# other checks of the packages are install_and_packages', on the usual
# layout.)
#   packager-options.sh SOURCE CXX
set -eu
source=$(cd "$1" && pwd) cxx=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*"; exit 1; }
url='https://example.org/gry/oprychy?strona=1&jezyk=pl'

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
cmake -S "$source" -B "$tmp/build" -DCMAKE_CXX_COMPILER="$cxx" -DOPRYCHY_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DOPRYCHY_INSTALL_GAMESDIR=bin -DOPRYCHY_URL="$url" >/dev/null
cmake --build "$tmp/build" -j2 >/dev/null
DESTDIR="$tmp/destdir" cmake --install "$tmp/build" >/dev/null
for file in usr/bin/oprychy usr/bin/oprychy-okno; do
  [ -x "$tmp/destdir/$file" ] || fail "no /$file: $(cd "$tmp/destdir" && find . -name 'oprychy*' -type f)"
done
grep -q -F "<url type=\"homepage\">https://example.org/gry/oprychy?strona=1&amp;jezyk=pl</url>" \
  "$tmp"/destdir/usr/share/metainfo/*.metainfo.xml || fail "the metainfo does not name the home page"
cd "$tmp/build"
cpack -G TGZ -B "$tmp/tgz" >/dev/null
tar tzf "$tmp"/tgz/*.tar.gz >"$tmp/tgz.list"
grep -q '/bin/oprychy$' "$tmp/tgz.list" || fail "the tarball has no bin/oprychy"
if command -v dpkg-deb >/dev/null 2>&1; then
  cpack -G DEB -B "$tmp/deb" >/dev/null
  dpkg-deb -c "$tmp"/deb/*.deb >"$tmp/deb.list"
  grep -q ' \./usr/bin/oprychy$' "$tmp/deb.list" || fail "the .deb has no /usr/bin/oprychy"
  [ "$(dpkg-deb -f "$tmp"/deb/*.deb Homepage)" = "$url" ] || fail "the .deb's home page is not $url"
fi
if command -v rpmbuild >/dev/null 2>&1; then
  cpack -G RPM -B "$tmp/rpm" >/dev/null 2>&1
  rpm -qlp "$tmp"/rpm/*.rpm 2>/dev/null >"$tmp/rpm.list"
  grep -qx /usr/bin/oprychy "$tmp/rpm.list" || fail "the RPM has no /usr/bin/oprychy"
  [ "$(rpm -qp --qf '%{URL}' "$tmp"/rpm/*.rpm 2>/dev/null)" = "$url" ] || fail "the RPM's URL is not $url"
fi
echo "ok: the game in DESTDIR/usr/bin and in the packages' bin/, the home page in each"
