#!/bin/sh
# Installs the game from the build folder given and packs it: the game goes
# into games/, its manual page into share/man/man6/, the changelog and the
# copyright into share/doc/oprychy/, in the tarball, the .deb and the RPM
# alike.  The game from each package plays.  Where lintian and rpmlint are
# installed, the .deb must pass lintian without an error or a warning, and
# the RPM rpmlint without an error but the missing signature.
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*"; exit 1; }
plays() { # the game at $1 plays a whole game to its end
  end=$(printf '1 2 3 1 2 3 1\n' | "$1" | tail -c 19)
  [ "$end" = "Padles. Koniec gry." ] || fail "the game from $2 does not play: $end"
}

cmake --install "$build" --prefix "$tmp/root" >/dev/null
[ -x "$tmp/root/games/oprychy" ] || fail "cmake --install put no game into games/"
[ -f "$tmp/root/share/man/man6/oprychy.6" ] || fail "cmake --install put no manual page into share/man/man6/"
[ -f "$tmp/root/share/doc/oprychy/changelog" ] || fail "cmake --install put no changelog into share/doc/oprychy/"
grep -q '^oprychy (1\.0\.0) ' "$tmp/root/share/doc/oprychy/changelog" || fail "the changelog has no entry for 1.0.0"
grep -q 'No licence has been granted' "$tmp/root/share/doc/oprychy/copyright" ||
  fail "the copyright file does not say that no licence has been granted"
plays "$tmp/root/games/oprychy" "cmake --install"

cd "$tmp"
cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$tmp/tgz" >/dev/null
tar tzf tgz/*.tar.gz >tgz.list
for file in /games/oprychy /share/man/man6/oprychy.6 /share/doc/oprychy/changelog /share/doc/oprychy/copyright; do
  grep -q "$file\$" tgz.list || fail "no $file in the tarball"
done

if command -v dpkg-deb >/dev/null 2>&1; then
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/deb" >/dev/null
  deb=$(ls deb/*.deb)
  dpkg-deb -c "$deb" >deb.list
  for file in usr/games/oprychy usr/share/man/man6/oprychy.6.gz usr/share/doc/oprychy/changelog.gz \
    usr/share/doc/oprychy/copyright; do
    grep -q " \./$file\$" deb.list || fail "no /$file in the .deb"
  done
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the .deb is not in section games"
  dpkg-deb -f "$deb" Maintainer | grep -q . || fail "the .deb names no maintainer"
  dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "the .deb does not depend on the C library it needs"
  dpkg-deb -x "$deb" deb/root
  plays deb/root/usr/games/oprychy "the .deb"
  if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian finds fault with the .deb"
  else
    echo "no lintian here: the .deb is not checked by it"
  fi
else
  echo "no dpkg-deb here: the .deb is not checked"
fi

if command -v rpmbuild >/dev/null 2>&1; then
  cpack --config "$build/CPackConfig.cmake" -G RPM -B "$tmp/rpm" >/dev/null
  rpm=$(ls rpm/*.rpm)
  rpm -qlp "$rpm" 2>/dev/null >rpm.list
  for file in /usr/games/oprychy /usr/share/man/man6/oprychy.6.gz /usr/share/doc/oprychy/changelog \
    /usr/share/doc/oprychy/copyright; do
    grep -qx "$file" rpm.list || fail "no $file in the RPM"
  done
  for dir in /usr /usr/games /usr/share /usr/share/man /usr/share/man/man6 /usr/share/doc; do
    ! grep -qx "$dir" rpm.list || fail "the RPM owns $dir, which is the system's"
  done
  mkdir rpm/root
  (cd rpm/root && rpm2cpio "../../$rpm" | cpio -idm --quiet)
  plays rpm/root/usr/games/oprychy "the RPM"
  if command -v rpmlint >/dev/null 2>&1; then
    rpmlint "$rpm" >rpmlint.out 2>&1 || true
    if grep ': E: ' rpmlint.out | grep -v ': E: no-signature'; then
      fail "rpmlint finds errors in the RPM"
    fi
  else
    echo "no rpmlint here: the RPM is not checked by it"
  fi
else
  echo "no rpmbuild here: the RPM is not checked"
fi
