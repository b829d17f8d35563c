#!/bin/sh
# Installs the game from the build folder given and packs it: the game goes
# into games/ (in the RPM into /usr/bin, where Fedora and openSUSE keep
# games), its manual page into share/man/man6/, the changelog and the
# copyright into share/doc/oprychy/, in the tarball, the .deb and the RPM
# alike.  Each package is for the machine the game was built for, and the
# .deb asks for a C library with every symbol version the game needs.  The
# game from each package plays, through OPRYCHY_LAUNCHER if that is set (an
# emulator for a game built for another machine).  Where lintian and rpmlint
# are installed, the .deb must pass lintian without an error or a warning,
# and the RPM rpmlint without an error but the missing signature.
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*"; exit 1; }
plays() { # the game at $1 plays a whole game to its end
  end=$(printf '1 2 3 1 2 3 1\n' | ${OPRYCHY_LAUNCHER:+"$OPRYCHY_LAUNCHER"} "$1" | tail -c 19)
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

# The machine the game is built for, by Debian's name and by RPM's.
machine=$(LC_ALL=C readelf -h "$tmp/root/games/oprychy" | sed -n 's/^ *Machine: *//p')
case $machine in
*X86-64*) deb_arch=amd64 rpm_arch=x86_64 ;;
AArch64) deb_arch=arm64 rpm_arch=aarch64 ;;
ARM) deb_arch=armhf rpm_arch=armv7hl ;;
*) fail "a game for a machine these packages do not know: $machine" ;;
esac
# The newest C library version whose symbols the game uses.
needs=$(LC_ALL=C readelf -V "$tmp/root/games/oprychy" | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/.*GLIBC_//' |
  sort -V | tail -n 1)
[ -n "$needs" ] || fail "the game uses no versioned symbol of the C library"

cd "$tmp"
cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$tmp/tgz" >/dev/null
tar tzf tgz/*.tar.gz >tgz.list
for file in /games/oprychy /share/man/man6/oprychy.6 /share/doc/oprychy/changelog /share/doc/oprychy/copyright; do
  grep -q "$file\$" tgz.list || fail "no $file in the tarball"
done
mkdir tgz/root
tar xzf tgz/*.tar.gz -C tgz/root
plays "$(find tgz/root -path '*/games/oprychy')" "the tarball"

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
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$deb_arch" ] || fail "the .deb is not for $deb_arch"
  depends=$(dpkg-deb -f "$deb" Depends)
  libc=$(printf '%s\n' "$depends" | sed -n 's/.*\blibc6 (>= \([0-9.]*\)).*/\1/p')
  [ -n "$libc" ] || fail "the .deb does not depend on a version of libc6: $depends"
  dpkg --compare-versions "$libc" ge "$needs" || fail "the .deb asks for libc6 $libc, the game needs $needs"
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
  for file in /usr/bin/oprychy /usr/share/man/man6/oprychy.6.gz /usr/share/doc/oprychy/changelog \
    /usr/share/doc/oprychy/copyright; do
    grep -qx "$file" rpm.list || fail "no $file in the RPM"
  done
  ! grep -q '^/usr/games' rpm.list || fail "the RPM puts something into /usr/games"
  for dir in /usr /usr/bin /usr/share /usr/share/man /usr/share/man/man6 /usr/share/doc; do
    ! grep -qx "$dir" rpm.list || fail "the RPM owns $dir, which is the system's"
  done
  [ "$(rpm -qp --qf '%{ARCH}' "$rpm" 2>/dev/null)" = "$rpm_arch" ] || fail "the RPM is not for $rpm_arch"
  mkdir rpm/root
  (cd rpm/root && rpm2cpio "../../$rpm" | cpio -idm --quiet)
  plays rpm/root/usr/bin/oprychy "the RPM"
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
