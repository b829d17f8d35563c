#!/bin/sh
# Installs the game from the build folder given and packs it: the game goes
# into games/, its manual page into share/man/man6/, in the tarball and the
# .deb alike.
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*"; exit 1; }

cmake --install "$build" --prefix "$tmp/root" >/dev/null
[ -x "$tmp/root/games/oprychy" ] || fail "cmake --install put no game into games/"
[ -f "$tmp/root/share/man/man6/oprychy.6" ] || fail "cmake --install put no manual page into share/man/man6/"
end=$(printf '1 2 3 1 2 3 1\n' | "$tmp/root/games/oprychy" | tail -c 19)
[ "$end" = "Padles. Koniec gry." ] || fail "the installed game does not play: $end"

cd "$tmp"
cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$tmp/tgz" >/dev/null
tar tzf tgz/*.tar.gz >tgz.list
grep -q '/games/oprychy$' tgz.list || fail "no game in the tarball"
grep -q '/share/man/man6/oprychy\.6$' tgz.list || fail "no manual page in the tarball"

if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "no dpkg-deb here: the .deb is not checked"
  exit 0
fi
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/deb" >/dev/null
deb=$(ls deb/*.deb)
dpkg-deb -c "$deb" >deb.list
grep -q ' \./usr/games/oprychy$' deb.list || fail "no /usr/games/oprychy in the .deb"
grep -q ' \./usr/share/man/man6/oprychy\.6\.gz$' deb.list || fail "no compressed manual page in the .deb"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the .deb is not in section games"
dpkg-deb -f "$deb" Maintainer | grep -q . || fail "the .deb names no maintainer"
