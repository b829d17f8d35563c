#!/bin/sh
# Each package is what cmake --install gives of the build, in the layout of
# that package, decided when the build is configured: its own install
# component (deb, rpm, tgz), file for file, and nothing changed when it is
# packed.  The RPM's: the game and its launcher in /usr/bin, where Fedora
# and openSUSE keep games, the menu entry starting /usr/bin/oprychy-okno,
# the licence in /usr/share/licenses/oprychy/.  The .deb's: the game in
# /usr/GAMESDIR, the menu entry starting the launcher there, Debian's
# copyright and changelog.gz.  The tarball's: the game in GAMESDIR/ of the
# tree, the menu entry naming the launcher by its place in the tree, and
# share/oprychy/dodaj-do-menu, which writes its full path where the tarball
# is unpacked.  (packaging.install checks each package whole.)
#   layouts.sh BUILD
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
build=$(cd "$1" && pwd)
under_its_prefix "$build"
gamesdir=$(sed -n 's/^OPRYCHY_INSTALL_GAMESDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
# layout COMPONENT PREFIX [TREE]: the component installed under PREFIX, in
# TREE standing for / (DESTDIR), if it is given
layout() {
  mkdir -p "${3-}$2"
  DESTDIR=${3-} cmake --install "$build" --component "$1" --prefix "$2" >/dev/null ||
    fail "cmake --install --component $1 cannot install $build: is it built whole? (cmake --build '$build')"
}
exec_of() { sed -n 's/^Exec=//p' "$1"/share/applications/*.desktop 2>/dev/null; }
# same INSTALLED UNPACKED WHAT [ADDED]: the same entries, and the same
# bytes in every file but the game, which the package has stripped; ADDED,
# a pattern of grep -E, what the package's own tool adds of its own
same() {
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort) >"$tmp/installed.list"
  (cd "$2" && find . -mindepth 1 | LC_ALL=C sort | grep -E -v -x "${4:-^$}") >"$tmp/packed.list"
  diff -u "$tmp/installed.list" "$tmp/packed.list" >"$tmp/lists.diff" ||
    bad "$3 holds otherwise than cmake --install of its layout (- installed, + packed): $(head -n 20 "$tmp/lists.diff")"
  (cd "$1" && find . -type f ! -name oprychy | LC_ALL=C sort) | while read -r file; do
    [ ! -f "$2/$file" ] || cmp -s "$1/$file" "$2/$file" || echo "$file"
  done >"$tmp/differ"
  [ ! -s "$tmp/differ" ] || bad "$3 has other bytes than cmake --install of its layout in: $(cat "$tmp/differ")"
}

# notes GAME WHAT: the compiler's notes (.comment) taken out of the game, as
# the distributions' own tools do
notes() {
  ! LC_ALL=C readelf -S "$1" 2>/dev/null | grep -q '\.comment' || bad "$2 keeps the compiler's notes (.comment)"
}

# The RPM's layout.
rpm=$tmp/rpm/installed
layout rpm /usr "$rpm"
for file in bin/oprychy bin/oprychy-okno; do
  [ -x "$rpm/usr/$file" ] || bad "the RPM's layout has no /usr/$file: $(cd "$rpm" && find . -name 'oprychy*' -type f)"
done
notes "$rpm/usr/bin/oprychy" "the RPM's game"
[ ! -e "$rpm/usr/games" ] || bad "the RPM's layout puts something into /usr/games"
[ "$(exec_of "$rpm/usr")" = /usr/bin/oprychy-okno ] ||
  bad "the RPM's menu entry starts $(exec_of "$rpm/usr"), not /usr/bin/oprychy-okno"
[ -f "$rpm/usr/share/licenses/oprychy/copyright" ] || bad "the RPM's layout has no licence in /usr/share/licenses/oprychy/"
[ ! -e "$rpm/usr/share/doc/oprychy" ] || bad "the RPM's layout has documents beside its header: /usr/share/doc/oprychy"
[ -f "$rpm/usr/share/man/man6/oprychy.6.gz" ] || bad "the RPM's layout has no compressed manual page"
if command -v rpmbuild >/dev/null 2>&1; then
  pack "$build" RPM "$tmp/rpm/packed"
  mkdir "$tmp/rpm/unpacked"
  (cd "$tmp/rpm/unpacked" && rpm2cpio "$(ls "$tmp"/rpm/packed/oprychy-[0-9]*.rpm)" | cpio -idm --quiet)
  # (rpmbuild's own links to the game by its build id)
  same "$rpm" "$tmp/rpm/unpacked" "the RPM" '\./usr/lib(/\.build-id(/.*)?)?'
else
  echo "no rpmbuild here: the RPM is not held against its layout"
fi

# The .deb's layout.
deb=$tmp/deb/installed
layout deb /usr "$deb"
[ -x "$deb/usr/$gamesdir/oprychy" ] || bad "the .deb's layout has no /usr/$gamesdir/oprychy"
notes "$deb/usr/$gamesdir/oprychy" "the .deb's game"
[ "$(exec_of "$deb/usr")" = "/usr/$gamesdir/oprychy-okno" ] ||
  bad "the .deb's menu entry starts $(exec_of "$deb/usr"), not /usr/$gamesdir/oprychy-okno"
for file in copyright changelog.gz; do
  [ -f "$deb/usr/share/doc/oprychy/$file" ] || bad "the .deb's layout has no Debian $file in /usr/share/doc/oprychy/"
done
if command -v dpkg-deb >/dev/null 2>&1 && command -v dpkg-shlibdeps >/dev/null 2>&1; then
  pack "$build" DEB "$tmp/deb/packed"
  dpkg-deb -x "$(ls "$tmp"/deb/packed/*.deb)" "$tmp/deb/unpacked"
  same "$deb" "$tmp/deb/unpacked" "the .deb"
else
  echo "no dpkg-deb or dpkg-shlibdeps here: the .deb is not held against its layout"
fi

# The tarball's layout, under any folder.
tgz=$tmp/tgz/installed
layout tgz "$tgz"
[ -x "$tgz/$gamesdir/oprychy" ] || bad "the tarball's layout has no $gamesdir/oprychy"
[ "$(exec_of "$tgz")" = "$gamesdir/oprychy-okno" ] ||
  bad "the tarball's menu entry names $(exec_of "$tgz"), not the launcher's place in the tree, $gamesdir/oprychy-okno"
[ -x "$tgz/share/oprychy/dodaj-do-menu" ] || bad "the tarball's layout has no share/oprychy/dodaj-do-menu"
pack "$build" TGZ "$tmp/tgz/packed"
mkdir "$tmp/tgz/unpacked"
tar -xzf "$(ls "$tmp"/tgz/packed/*.tar.gz)" -C "$tmp/tgz/unpacked" --strip-components=1
same "$tgz" "$tmp/tgz/unpacked" "the tarball"

# A package of another kind has no layout here: refused, saying which kinds
# there are, rather than packed in no package's layout.
mkdir "$tmp/txz"
printf 'include([==[%s/CPackConfig.cmake]==])\nset(CPACK_CMAKE_GENERATOR Ninja)\n' "$build" >"$tmp/txz/CPackConfig.cmake"
if (cd "$tmp/txz" && cpack -G TXZ) >"$tmp/txz.said" 2>&1; then
  bad "cpack -G TXZ packed a tarball in no package's layout: $(ls "$tmp/txz")"
fi
# (CMake breaks its message into lines)
tr -s ' \n' '  ' <"$tmp/txz.said" | grep -q 'cpack -G DEB, RPM or TGZ' || bad "cpack -G TXZ does not say which packages there are: $(cat "$tmp/txz.said")"

tally "the .deb, the RPM and the tarball, each what cmake --install of its layout gives"
