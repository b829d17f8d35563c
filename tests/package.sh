#!/bin/sh
# Installs the game from the build folder given and packs it: the game and
# the launcher of its menu entry go into games/ (in the RPM into /usr/bin,
# where Fedora and openSUSE keep games), the manual page into
# share/man/man6/ (English) and share/man/pl/man6/ (Polish), CHANGELOG.md
# and COPYRIGHT into share/doc/oprychy/ (in the .deb Debian's changelog.gz
# and machine-readable copyright in their place, the RPM's licence into
# share/licenses/oprychy/),
# the menu entry, its icons and the software centre's metainfo where the
# desktops look for them, in the tarball, the .deb and the RPM alike.  The
# menu entry must pass desktop-file-validate and the metainfo appstreamcli
# without an error or a warning, where they are installed; the metainfo
# lists the releases of CHANGELOG.md.  Each package is for the machine the game was built for, and the
# .deb asks for a C library with every symbol version the game needs.  The
# game from each package plays, through OPRYCHY_LAUNCHER if that is set (an
# emulator for a game built for another machine).  Where lintian and rpmlint
# are installed, the .deb must pass lintian without an error or a warning,
# and the RPM rpmlint without an error but the missing signature, and
# without a word on its menu entry.
# Everything under a umask that lets the group write, as many a packager's
# does: every entry of every package is 0755 or 0644 all the same.
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
umask 002
# Every check is made and said, not only the first that fails: here fail
# is lib.sh's bad, counted, and tally ends the test.  (What the checks
# after it cannot do without still ends it at once.)
fail() { bad "$@"; }
build=$1
source=$(cd "$(dirname "$0")/.." && pwd)
modes() { # a listing of tar's or dpkg-deb's (or rpm -qlv's), and what it lists: no entry but a link writable by others
  writable=$(awk '$1 !~ /^l/ && (substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w")' "$1")
  [ -z "$writable" ] || fail "$2 has entries that others may write: $writable"
}
plays() { # the game at $1 plays a whole game to its end
  end=$(printf '1 2 3 1 2 3 1\n' | ${OPRYCHY_LAUNCHER:+"$OPRYCHY_LAUNCHER"} "$1" | tail -c 19)
  [ "$end" = "Padles. Koniec gry." ] || fail "the game from $2 does not play: $end"
}

# Where this build puts the game, under the prefix.
under_its_prefix "$build"
gamesdir=$(sed -n 's/^OPRYCHY_INSTALL_GAMESDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$gamesdir" ] || fail "no OPRYCHY_INSTALL_GAMESDIR in $build/CMakeCache.txt"

cmake --install "$build" --prefix "$tmp/root" >/dev/null || {
  echo "FAIL: cmake --install cannot install $build: is it built whole? (cmake --build '$build')"
  exit 1
}
[ ! -e "$tmp/root/share/oprychy" ] || fail "cmake --install put the tarball's dodaj-do-menu into the prefix"
[ -x "$tmp/root/$gamesdir/oprychy" ] || fail "cmake --install put no game into $gamesdir/"
for page in man6/oprychy.6 pl/man6/oprychy.6; do
  [ -f "$tmp/root/share/man/$page" ] || fail "cmake --install put no manual page into share/man/$page"
done
grep -q '^\.SH NAME' "$tmp/root/share/man/man6/oprychy.6" || fail "the manual page in man6 is not in English"
grep -q '^\.SH NAZWA' "$tmp/root/share/man/pl/man6/oprychy.6" || fail "the manual page in pl/man6 is not in Polish"
# The project's own documents, by their own names: the copyright and the
# changelog files are a distribution's.
for file in CHANGELOG.md COPYRIGHT; do
  cmp -s "$source/$file" "$tmp/root/share/doc/oprychy/$file" || fail "cmake --install put no $file into share/doc/oprychy/"
done
for file in copyright changelog changelog.gz; do
  [ ! -e "$tmp/root/share/doc/oprychy/$file" ] || fail "cmake --install wrote a distribution's $file into share/doc/oprychy/"
done
plays "$tmp/root/$gamesdir/oprychy" "cmake --install"

# The app menu: an entry that opens a terminal and starts the launcher beside
# the game by its full path as installed (a desktop's PATH may lack the
# games folder), with an icon by the entry's own name; and the software
# centre's page of it.  $1 is the prefix in a tree, $2 the folder of the game
# under it, $4 the folder of that tree that stands for / ('' where the tree is
# installed where it stands).
menu() {
  prefix=$1 bindir=$2 where=$3 top=${4-}
  set -- "$prefix"/share/applications/*.desktop
  [ $# -eq 1 ] && [ -f "$1" ] || fail "$where has not one menu entry in share/applications/"
  desktop=$1 id=$(basename "$1" .desktop)
  grep -qx 'Terminal=true' "$desktop" || fail "the menu entry from $where opens no terminal"
  grep -qx 'Categories=Game;.*' "$desktop" || fail "the menu entry from $where is not among the games"
  grep -qx "Icon=$id" "$desktop" || fail "the menu entry from $where is not named after its icon $id"
  launcher=$(sed -n 's/^Exec=//p' "$desktop")
  launcher=${launcher#\"} launcher=${launcher%\"} # (quoted, where written for any folder's name)
  [ "$top$launcher" = "$prefix/$bindir/oprychy-okno" ] && [ -x "$top$launcher" ] ||
    fail "the menu entry from $where starts $launcher, not the launcher beside the game by its full path"
  launcher=$(basename "$launcher")
  [ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "$where has no scalable icon $id.svg"
  metainfo=$prefix/share/metainfo/$id.metainfo.xml
  [ -f "$metainfo" ] || fail "$where has no metainfo $id.metainfo.xml"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo from $where does not launch the menu entry $id.desktop"
  for pages in "$prefix/share/man/man6" "$prefix/share/man/pl/man6"; do
    [ -f "$pages/$launcher.6" ] || [ -f "$pages/$launcher.6.gz" ] || fail "$where has no manual page for $launcher in $pages"
  done
  if ! cache_true "$build" OPRYCHY_PNG_ICONS; then
    echo "no PNG icons in this build (-DOPRYCHY_PNG_ICONS=OFF): none from $where to check"
    return
  fi
  # Every size a menu or a software centre asks for, each PNG as large as its
  # folder says (width and height are bytes 16 to 23 of a PNG).
  for size in 16 24 32 48 64 128 256; do
    [ -f "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png" ] || fail "$where has no ${size}x$size icon"
  done
  for png in "$prefix"/share/icons/hicolor/*x*/apps/"$id".png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    size=${size%x*}
    [ "$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
      fail "the ${size}x$size icon from $where is not ${size}x$size"
  done
}
menu "$tmp/root" "$gamesdir" "cmake --install" ""
if command -v desktop-file-validate >/dev/null 2>&1; then
  complaints=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $complaints"
  [ -z "$complaints" ] || fail "desktop-file-validate: $complaints"
else
  echo "no desktop-file-validate here: the menu entry is not checked by it"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  # (An AppStream older than 1.0, Debian 12's, does not know the developer's
  # tag, which 1.0 asks for in place of developer_name, and says so.)
  complaints=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli: $complaints"
  ! printf '%s\n' "$complaints" | grep '^[EWI]:' | grep -v -q ': unknown-tag developer$' ||
    fail "appstreamcli: $complaints"
else
  echo "no appstreamcli here: the metainfo is not checked by it"
fi
# (CHANGELOG.md's releases as the build reads them, "VERSION DATE" a line.)
cmake=$(sed -n 's/^CMAKE_COMMAND:[A-Z]*=//p' "$build/CMakeCache.txt")
releases=$("$cmake" -DCHANGELOG="$source/CHANGELOG.md" -DFORM=releases -P "$source/cmake/changelog.cmake") ||
  fail "CMake cannot read CHANGELOG.md"
[ -n "$releases" ] || fail "CHANGELOG.md has no release"
[ "$(sed -n 's/.*<release version="\([^"]*\)" date="\([^"]*\)".*/\1 \2/p' "$metainfo")" = "$releases" ] ||
  fail "the metainfo does not list the releases of CHANGELOG.md: $releases"

# The machine the game is built for, by Debian's name and by RPM's, as the
# table of machines has them.
# A machine outside the table is packed as dpkg and rpm name this one.
# (The build's own table, where it was given one.)
elf=$(LC_ALL=C readelf -h "$tmp/root/$gamesdir/oprychy" | sed -n 's/^ *Machine: *//p')
table=$(sed -n 's/^OPRYCHY_MACHINES_FILE:[A-Z]*=//p' "$build/CMakeCache.txt")
arches=$(cmake "-DCOLUMNS=name;rpm;elf" ${table:+"-DOPRYCHY_MACHINES_FILE=$table"} -P "$source/cmake/machines.cmake" |
  awk -F '\t' -v elf="$elf" 'index(elf, $3) { print $1, $2; exit }')
if [ -n "$arches" ]; then
  deb_arch=${arches% *} rpm_arch=${arches#* }
else
  deb_arch=$(dpkg --print-architecture 2>/dev/null || true) rpm_arch=$(uname -m)
  echo "a game for $elf, a machine outside the table of machines: packed for ${deb_arch:-?} and $rpm_arch, as dpkg and rpm name this one"
fi
# The newest C library version whose symbols the game uses.
needs=$(LC_ALL=C readelf -V "$tmp/root/$gamesdir/oprychy" | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/.*GLIBC_//' |
  sort -V | tail -n 1)
[ -n "$needs" ] || fail "the game uses no versioned symbol of the C library"

# Whether the game was built with its symbols, to be split off beside the
# .deb and the RPM.
case $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt") in
RelWithDebInfo | Debug) with_symbols=1 ;;
*) with_symbols= ;;
esac

cd "$tmp"
pack "$build" TGZ "$tmp/tgz"
tar tzf tgz/*.tar.gz >tgz.list
tar tvzf tgz/*.tar.gz >tgz.modes
modes tgz.modes "the tarball"
# In the order of the names, and root's, whoever packs it.
in_name_order tgz/*.tar.gz "the tarball"
owners=$(tar tvzf tgz/*.tar.gz | awk '{ print $2 }' | sort -u)
[ "$owners" = root/root ] || fail "the tarball's entries belong to $owners, not root/root"
for file in "/$gamesdir/oprychy" /share/man/man6/oprychy.6 /share/man/pl/man6/oprychy.6 \
  /share/doc/oprychy/CHANGELOG.md /share/doc/oprychy/COPYRIGHT; do
  grep -q "$file\$" tgz.list || fail "no $file in the tarball"
done
mkdir tgz/root
tar xzf tgz/*.tar.gz -C tgz/root
tgz_game=$(find "$tmp/tgz/root" -path "*/$gamesdir/oprychy")
plays "$tgz_game" "the tarball"
# The tarball can be unpacked anywhere: its script writes the menu entry,
# with the launcher's full path there, and the icons for the user.
tgz_top=${tgz_game%/"$gamesdir"/oprychy}
XDG_DATA_HOME=$tmp/tgz/home "$tgz_top/share/oprychy/dodaj-do-menu" >/dev/null || fail "dodaj-do-menu failed"
menu "$tgz_top" "$gamesdir" "the tarball" "$tgz_top/"
desktop=$(ls "$tmp/tgz/home/applications/"*.desktop)
[ "$(sed -n 's/^Exec=//p' "$desktop")" = "\"$tgz_top/$gamesdir/oprychy-okno\"" ] ||
  fail "dodaj-do-menu wrote $(grep '^Exec=' "$desktop"), not the launcher's full path in the tarball"
[ -f "$tmp/tgz/home/icons/hicolor/scalable/apps/$(basename "$desktop" .desktop).svg" ] || fail "dodaj-do-menu put no icon"

if command -v dpkg-deb >/dev/null 2>&1 && command -v dpkg-shlibdeps >/dev/null 2>&1; then
  pack "$build" DEB "$tmp/deb"
  deb=$(ls deb/*.deb)
  dpkg-deb -c "$deb" >deb.list
  modes deb.list "the .deb"
  # (And the members of its ar archive, which CPack makes with the umask's
  # modes: 0644, as dpkg-deb makes them, so that the .deb is the same bytes
  # under any umask.)
  members=$(ar tv "$deb" | awk '$1 != "rw-r--r--"')
  [ -z "$members" ] || fail "the .deb has ar members of other modes than 0644, as the umask gave them: $members"
  for file in "usr/$gamesdir/oprychy" usr/share/man/man6/oprychy.6.gz usr/share/man/pl/man6/oprychy.6.gz \
    usr/share/doc/oprychy/changelog.gz usr/share/doc/oprychy/copyright; do
    grep -q " \./$file\$" deb.list || fail "no /$file in the .deb"
  done
  ! grep -q 'share/doc/oprychy/C' deb.list || fail "the .deb carries CHANGELOG.md or COPYRIGHT beside Debian's files"
  # In English, as Debian asks; the copyright in Debian's machine-readable
  # form, with the words of COPYRIGHT as its licence.
  description=$(dpkg-deb -f "$deb" Description)
  case $description in *thugs*) ;; *) fail "the .deb's description is not in English: $description" ;; esac
  ! printf '%s' "$description" | LC_ALL=C grep -q '[^ -~]' || fail "the .deb's description is not plain English: $description"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the .deb is not in section games"
  dpkg-deb -f "$deb" Maintainer | grep -q . || fail "the .deb names no maintainer"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$deb_arch" ] || fail "the .deb is not for $deb_arch"
  [ "$(dpkg-deb -f "$deb" Homepage)" = "$(sed -n 's/^OPRYCHY_HOMEPAGE:[A-Z]*=//p' "$build/CMakeCache.txt")" ] ||
    fail "the .deb's home page is not the game's"
  depends=$(dpkg-deb -f "$deb" Depends)
  libc=$(printf '%s\n' "$depends" | sed -n 's/.*\blibc6 (>= \([0-9.]*\)).*/\1/p')
  [ -n "$libc" ] || fail "the .deb does not depend on a version of libc6: $depends"
  dpkg --compare-versions "$libc" ge "$needs" || fail "the .deb asks for libc6 $libc, the game needs $needs"
  dpkg-deb -x "$deb" deb/root
  copyright=deb/root/usr/share/doc/oprychy/copyright
  [ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "the .deb's copyright is not in Debian's machine-readable form: $(head -n 1 "$copyright")"
  grep -q '^License: .' "$copyright" && grep -q '^Copyright: .' "$copyright" && grep -q '^Files: \*$' "$copyright" ||
    fail "the .deb's copyright lacks Files, Copyright or License: $(cat "$copyright")"
  grep -q '^ No licence has been granted yet' "$copyright" || fail "the .deb's copyright does not carry COPYRIGHT's words"
  gzip -dc deb/root/usr/share/doc/oprychy/changelog.gz | grep -q -F "oprychy ($(dpkg-deb -f "$deb" Version)) " ||
    fail "the .deb's changelog has no entry for its version"
  plays "deb/root/usr/$gamesdir/oprychy" "the .deb"
  menu deb/root/usr "$gamesdir" "the .deb" deb/root
  ! grep -q 'share/oprychy' deb.list || fail "the .deb carries the tarball's dodaj-do-menu"
  # A game built with its symbols: the .deb's game stripped, and the
  # symbols split off into oprychy-dbgsym, found by the game's build id, as
  # Debian's own are.  Without them, no such package.
  ddeb=$(find deb -maxdepth 1 -name '*.ddeb')
  if [ -n "$with_symbols" ]; then
    [ -n "$ddeb" ] || fail "a game built with its symbols, and no .ddeb of them"
    game=deb/root/usr/$gamesdir/oprychy
    id=$(release_lib build_id "$game")
    [ -n "$id" ] || fail "the .deb's game has no build id"
    [ "$(dpkg-deb -f "$ddeb" Package)" = oprychy-dbgsym ] || fail "the .ddeb is not oprychy-dbgsym"
    [ "$(dpkg-deb -f "$ddeb" Depends)" = "oprychy (= $(dpkg-deb -f "$deb" Version))" ] ||
      fail "the .ddeb depends on $(dpkg-deb -f "$ddeb" Depends), not on this oprychy"
    [ "$(dpkg-deb -f "$ddeb" Build-Ids)" = "$id" ] || fail "the .ddeb's Build-Ids are not the game's $id"
    dpkg-deb -c "$ddeb" >ddeb.list
    modes ddeb.list "the .ddeb"
    dpkg-deb -x "$ddeb" deb/symbols
    symbols=deb/symbols$(release_lib symbols_of "$id")
    [ -f "$symbols" ] || fail "the .ddeb has no ${symbols#deb/symbols}"
    LC_ALL=C readelf -S "$symbols" 2>/dev/null | grep -q '\.debug_info' || fail "the .ddeb's symbols have no debug information"
    [ "$(release_lib build_id "$symbols")" = "$id" ] || fail "the .ddeb's symbols are not of the .deb's game"
    ! LC_ALL=C readelf -S "$game" | grep -q '\.debug_info\|\.symtab' || fail "the .deb's game is not stripped"
  else
    [ -z "$ddeb" ] || fail "a game built without its symbols, and a .ddeb: $ddeb"
  fi
  if command -v lintian >/dev/null 2>&1; then
    # A build of another distribution's layout (-DOPRYCHY_INSTALL_GAMESDIR=bin,
    # Arch's and Fedora's) packs its game where it installs it, outside
    # Debian's /usr/games: lintian's word on that layout, and on that alone,
    # is not the .deb's fault.
    suppressed=
    if [ "$gamesdir" != games ]; then
      suppressed=package-section-games-but-contains-no-game
      echo "the game in /usr/$gamesdir, not Debian's /usr/games: lintian's $suppressed is left out"
    fi
    lintian --fail-on error,warning ${suppressed:+--suppress-tags "$suppressed"} "$deb" 2>/dev/null ||
      fail "lintian finds fault with the .deb"
  else
    echo "no lintian here: the .deb is not checked by it"
  fi
else
  echo "no dpkg-deb or dpkg-shlibdeps here: the .deb is not made or checked"
fi

if command -v rpmbuild >/dev/null 2>&1; then
  pack "$build" RPM "$tmp/rpm"
  rpm=$(ls rpm/oprychy-[0-9]*.rpm)
  rpm -qlp "$rpm" 2>/dev/null >rpm.list
  rpm -qlvp "$rpm" 2>/dev/null >rpm.modes
  modes rpm.modes "the RPM"
  for file in /usr/bin/oprychy /usr/share/man/man6/oprychy.6.gz /usr/share/man/pl/man6/oprychy.6.gz \
    /usr/share/licenses/oprychy/copyright; do
    grep -qx "$file" rpm.list || fail "no $file in the RPM"
  done
  # An RPM's changelog is in its header: no Debian changelog among its
  # documents, nor the tarball's script.
  ! grep -q '^/usr/share/doc/oprychy' rpm.list || fail "the RPM carries documents beside its header: $(grep '^/usr/share/doc/' rpm.list)"
  ! grep -q 'share/oprychy' rpm.list || fail "the RPM carries the tarball's dodaj-do-menu"
  ! grep -q '^/usr/games' rpm.list || fail "the RPM puts something into /usr/games"
  for dir in /usr /usr/bin /usr/share /usr/share/man /usr/share/man/man6 /usr/share/man/pl /usr/share/man/pl/man6 \
    /usr/share/doc /usr/share/licenses /usr/share/applications \
    /usr/share/metainfo /usr/share/icons /usr/share/icons/hicolor $(grep '^/usr/share/icons/hicolor/[^/]*/apps/' rpm.list |
      sed 's|/apps/.*||; p; s|$|/apps|' | sort -u); do
    ! grep -qx "$dir" rpm.list || fail "the RPM owns $dir, which is the system's"
  done
  [ "$(rpm -qp --qf '%{ARCH}' "$rpm" 2>/dev/null)" = "$rpm_arch" ] || fail "the RPM is not for $rpm_arch"
  # What a reviewer reads: the changelog of CHANGELOG.md, newest first, by
  # the maintainer; the copyright marked as the licence; the home page when
  # there is one; and a package that installs where it says.
  maintainer=$(sed -n 's/^OPRYCHY_PACKAGE_MAINTAINER:[A-Z]*=//p' "$build/CMakeCache.txt")
  url=$(sed -n 's/^OPRYCHY_HOMEPAGE:[A-Z]*=//p' "$build/CMakeCache.txt")
  # (A build of what is not released yet has its own version first.)
  versions=$(printf '%s\n' "$releases" | sed 's/ .*/-1/')
  own=$(rpm -qp --qf '%{VERSION}' "$rpm" 2>/dev/null)
  printf '%s\n' "$releases" | cut -d ' ' -f 1 | grep -q -F -x -- "$own" || versions=$(printf '%s-1\n%s' "$own" "$versions")
  rpm -qp --changelog "$rpm" 2>/dev/null >rpm.changelog
  [ "$(sed -n 's/^\* .* - \([^ ]*\)$/\1/p' rpm.changelog)" = "$versions" ] ||
    fail "the RPM's changelog does not follow CHANGELOG.md: $(head -n 1 rpm.changelog)"
  grep '^\* ' rpm.changelog | grep -v -q -F " $maintainer - " && fail "the RPM's changelog is not by $maintainer"
  # (one word on the licence: the RPM's is the metainfo's)
  license=$(sed -n 's|.*<project_license>\(.*\)</project_license>.*|\1|p' "$metainfo")
  [ "$(rpm -qp --qf '%{LICENSE}' "$rpm" 2>/dev/null)" = "$license" ] || fail "the RPM's licence is not the metainfo's $license"
  [ "$(rpm -qp --licensefiles "$rpm" 2>/dev/null)" = /usr/share/licenses/oprychy/copyright ] ||
    fail "the RPM does not mark the copyright as its licence"
  [ "$(rpm -qp --qf '%{PREFIXES}' "$rpm" 2>/dev/null)" = '(none)' ] || fail "the RPM is relocatable"
  [ "$(rpm -qp --qf '%{URL}' "$rpm" 2>/dev/null)" = "${url:-(none)}" ] || fail "the RPM's URL is not ${url:-none}"
  mkdir rpm/root
  (cd rpm/root && rpm2cpio "../../$rpm" | cpio -idm --quiet)
  plays rpm/root/usr/bin/oprychy "the RPM"
  menu rpm/root/usr bin "the RPM" rpm/root
  # A game built with its symbols, where rpmbuild can split them: the RPM's
  # game stripped, and its symbols in oprychy-debuginfo, found by the
  # game's build id.
  debuginfo=$(find rpm -maxdepth 1 -name 'oprychy-debuginfo-*.rpm')
  if [ -z "$with_symbols" ]; then
    [ -z "$debuginfo" ] || fail "a game built without its symbols, and $debuginfo"
  elif ! command -v eu-strip >/dev/null 2>&1; then
    echo "no eu-strip here: the RPM's symbols are not split off"
  else
    [ -n "$debuginfo" ] || fail "a game built with its symbols, and no oprychy-debuginfo RPM"
    game=rpm/root/usr/bin/oprychy
    id=$(release_lib build_id "$game")
    [ -n "$id" ] || fail "the RPM's game has no build id"
    rpm -qlp "$debuginfo" 2>/dev/null | grep -qx "$(release_lib symbols_of "$id")" ||
      fail "oprychy-debuginfo has no symbols for the RPM's game, build id $id"
    [ "$(rpm -qp --qf '%{VERSION}-%{RELEASE} %{ARCH}' "$debuginfo" 2>/dev/null)" = \
      "$(rpm -qp --qf '%{VERSION}-%{RELEASE} %{ARCH}' "$rpm" 2>/dev/null)" ] ||
      fail "oprychy-debuginfo is not of the RPM's version and machine"
    ! LC_ALL=C readelf -S "$game" | grep -q '\.debug_info\|\.symtab' || fail "the RPM's game is not stripped"
  fi
  if command -v rpmlint >/dev/null 2>&1; then
    rpmlint "$rpm" >rpmlint.out 2>&1 || true
    if grep ': E: ' rpmlint.out | grep -v ': E: no-signature'; then
      fail "rpmlint finds errors in the RPM"
    fi
    # (nor a word on the menu entry: it reads Exec's program as it is written)
    if grep -E ': [EW]: [^ ]*desktop' rpmlint.out; then
      fail "rpmlint finds fault with the RPM's menu entry"
    fi
  else
    echo "no rpmlint here: the RPM is not checked by it"
  fi
else
  echo "no rpmbuild here: the RPM is not checked"
fi
tally "the install and every package"
