#!/bin/sh
# The games folder is relative to the prefix, as GNUInstallDirs' folders
# are: a build with -DCMAKE_INSTALL_PREFIX=/usr -DOPRYCHY_INSTALL_GAMESDIR=bin
# installs DESTDIR/usr/bin/oprychy and its launcher, whatever folder cmake
# was started from, and its packages hold the game there too.  The project's
# home given with -DOPRYCHY_HOME names all that comes from it: the home page
# of the .deb, the RPM and the metainfo, the app id of the menu entry, its
# icon and the metainfo, the developer's id, and the maintainer of the
# packages.  And the build follows a distribution's conventions: no tests
# with -DBUILD_TESTING=OFF, no game for another machine unless asked, the
# distribution's flags standing (its fortify level too), the hardening its
# compilers default to.  The install and the packages of that layout pass
# packaging.install's checks (lintian's and rpmlint's too, where they are).
# GNUInstallDirs' folders may be given whole (-DCMAKE_INSTALL_DATAROOTDIR=
# /usr/share installs what share does).  Node is no matter to the game and
# its packages: a builder without it configures and packs the same (one
# too old for the page: old-node.sh).
#   packager-options.sh SOURCE CXX BUILDER
# (BUILDER: the builder's own choices, as the build that tests this one
# was configured with them: cmake -C.)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$(cd "$1" && pwd) cxx=$2 builder=$3
here=$(cd "$(dirname "$0")" && pwd)
home=gry-tekstowe.example.org
url=https://$home/ id=org.example.gry_tekstowe.oprychy maintainer="oprychy <oprychy@$home>"

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
CXXFLAGS="-O2 -D_FORTIFY_SOURCE=3" cmake -C "$builder" -S "$source" -B "$tmp/build" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_INSTALL_PREFIX=/usr -DOPRYCHY_INSTALL_GAMESDIR=bin \
  -DOPRYCHY_HOME="$home" >/dev/null
cmake --build "$tmp/build" -j2 >/dev/null
[ ! -e "$tmp/build/tests" ] || fail "-DBUILD_TESTING=OFF, and the tests are built"
# (The targets' builds are in folders of their names: the table's.)
for other in $(cmake -DCOLUMNS=name -DTARGETS=ON -P "$source/cmake/machines.cmake"); do
  [ ! -e "$tmp/build/$other" ] || fail "a build for $other, though none was asked for"
done
compile=$(grep '"command"' "$tmp/build/compile_commands.json" | grep 'main\.cpp')
case $compile in *-D_FORTIFY_SOURCE=3*) ;; *) fail "the distribution's -D_FORTIFY_SOURCE=3 is not in: $compile" ;; esac
case $compile in *-D_FORTIFY_SOURCE=2*) fail "the distribution's fortify level is lowered: $compile" ;; esac
for flag in -fstack-protector-strong -fstack-clash-protection; do
  case $compile in *" $flag"*) ;; *) fail "no $flag in: $compile" ;; esac
done
DESTDIR="$tmp/destdir" cmake --install "$tmp/build" >/dev/null
for file in usr/bin/oprychy usr/bin/oprychy-okno; do
  [ -x "$tmp/destdir/$file" ] || fail "no /$file: $(cd "$tmp/destdir" && find . -name 'oprychy*' -type f)"
done
metainfo=$tmp/destdir/usr/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo $id.metainfo.xml: $(ls "$tmp"/destdir/usr/share/metainfo)"
grep -q -F "<url type=\"homepage\">$url</url>" "$metainfo" || fail "the metainfo does not name the home page $url"
grep -q -F "<developer id=\"org.example.gry_tekstowe\">" "$metainfo" || fail "the metainfo's developer is not of $home"
[ -f "$tmp/destdir/usr/share/applications/$id.desktop" ] || fail "no menu entry $id.desktop"
grep -qx "Icon=$id" "$tmp/destdir/usr/share/applications/$id.desktop" || fail "the menu entry's icon is not $id"
# (The README's way from the sources, this one: every icon is built and
# installed, unless the builder has no rsvg-convert to draw them.)
if cache_true "$tmp/build" OPRYCHY_PNG_ICONS; then
  [ -f "$tmp/destdir/usr/share/icons/hicolor/48x48/apps/$id.png" ] || fail "no 48x48 icon installed"
fi
cd "$tmp/build"
cpack -G TGZ -B "$tmp/tgz" >/dev/null
tar tzf "$tmp"/tgz/*.tar.gz >"$tmp/tgz.list"
grep -q '/bin/oprychy$' "$tmp/tgz.list" || fail "the tarball has no bin/oprychy"
if command -v dpkg-deb >/dev/null 2>&1 && command -v dpkg-shlibdeps >/dev/null 2>&1; then
  cpack -G DEB -B "$tmp/deb" >/dev/null
  dpkg-deb -c "$tmp"/deb/*.deb >"$tmp/deb.list"
  grep -q ' \./usr/bin/oprychy$' "$tmp/deb.list" || fail "the .deb has no /usr/bin/oprychy"
  [ "$(dpkg-deb -f "$tmp"/deb/*.deb Homepage)" = "$url" ] || fail "the .deb's home page is not $url"
  [ "$(dpkg-deb -f "$tmp"/deb/*.deb Maintainer)" = "$maintainer" ] || fail "the .deb's maintainer is not $maintainer"
fi
if command -v rpmbuild >/dev/null 2>&1; then
  cpack -G RPM -B "$tmp/rpm" >/dev/null 2>&1
  rpm -qlp "$tmp"/rpm/*.rpm 2>/dev/null >"$tmp/rpm.list"
  grep -qx /usr/bin/oprychy "$tmp/rpm.list" || fail "the RPM has no /usr/bin/oprychy"
  [ "$(rpm -qp --qf '%{URL}' "$tmp"/rpm/*.rpm 2>/dev/null)" = "$url" ] || fail "the RPM's URL is not $url"
fi
sh "$here/package.sh" "$tmp/build" >"$tmp/package.log" 2>&1 ||
  fail "the install and the packages of this layout fail packaging.install's checks: $(grep -v '^ok' "$tmp/package.log")"
echo "ok: the game in DESTDIR/usr/bin and in the packages' bin/, all that comes from the home $home"

# The folders of GNUInstallDirs given whole, as some packagers' macros give
# them: the same install.
cmake -DCMAKE_INSTALL_DATAROOTDIR=/usr/share "$tmp/build" >"$tmp/absolute.log" 2>&1 &&
  cmake --build "$tmp/build" >>"$tmp/absolute.log" 2>&1 &&
  DESTDIR="$tmp/absolute" cmake --install "$tmp/build" >>"$tmp/absolute.log" 2>&1 ||
  fail "cmake --install with -DCMAKE_INSTALL_DATAROOTDIR=/usr/share failed: $(tail -n 5 "$tmp/absolute.log")"
diff -r "$tmp/destdir" "$tmp/absolute" >"$tmp/absolute.diff" 2>&1 ||
  fail "-DCMAKE_INSTALL_DATAROOTDIR=/usr/share installs otherwise than share: $(head -n 20 "$tmp/absolute.diff")"
echo "ok: -DCMAKE_INSTALL_DATAROOTDIR=/usr/share, the same install"
