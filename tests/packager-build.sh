#!/bin/sh
# The game built as Debian's debhelper builds a package, from sources in a
# folder whose path has a blank and Polish letters: the distribution's
# flags (dpkg-buildflags, hardening=+all), build type None, prefix /usr,
# a verbose build log, in debhelper's own build folder obj-TRIPLET inside
# the sources, where a first dh_auto_configure has left one already (as the
# sources of a builder who runs debhelper have it: this test's own build
# may be such a folder).  blhc finds nothing to say of that log (where it
# is installed), and the tests of what that build changes pass there: the
# game's and the terminal's layers (the rest is the same build as this
# one's, and tested here).
#   packager-build.sh SOURCE BUILDER
# (BUILDER: the builder's own choices, cmake -C.)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$(cd "$1" && pwd) builder=$2
command -v dpkg-buildflags >/dev/null || missing "no dpkg-buildflags here (Debian: dpkg-dev)"

# The sources as a tarball has them: no git, no npm's, and no build folder,
# whatever its name (each one is known by its CMakeCache.txt).
sources() { # FROM TO
  mkdir -p "$2"
  (cd "$1" && find . -path ./.git -prune -o -path ./node_modules -prune -o -name CMakeCache.txt -print |
    sed 's|/CMakeCache\.txt$||' >"$tmp/builds")
  (cd "$1" && tar -cf - --exclude-from="$tmp/builds" --exclude=./node_modules --exclude=./.git .) | (cd "$2" && tar -xf -)
}
debhelpers=obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE 2>/dev/null || uname -m)
# The sources as debhelper leaves them: its build folder configured inside.
sources "$source" "$tmp/sources"
cmake -C "$builder" -S "$tmp/sources" -B "$tmp/sources/$debhelpers" -DBUILD_TESTING=OFF >"$tmp/first.log" 2>&1 ||
  fail "cmake in $tmp/sources/$debhelpers failed: $(tail -n 5 "$tmp/first.log")"
odd="$tmp/źródła gry/oprychy 1.0"
sources "$tmp/sources" "$odd"

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
build=$odd/$debhelpers
# (debhelper hands CMake the preprocessor's flags with the compiler's)
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  cmake -C "$builder" -S "$odd" -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_VERBOSE_MAKEFILE=ON -DCMAKE_INSTALL_SYSCONFDIR=/etc -DCMAKE_INSTALL_LOCALSTATEDIR=/var \
  -DCMAKE_INSTALL_LIBDIR="lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo .)" \
  >"$tmp/configure.log" 2>&1 || fail "cmake as debhelper runs it failed: $(tail -n 5 "$tmp/configure.log")"
{
  echo "dpkg-buildpackage: info: host architecture $(dpkg --print-architecture)"
  make -C "$build" -j2 2>&1
} >"$tmp/build.log" || fail "the build failed: $(tail -n 20 "$tmp/build.log")"

if command -v blhc >/dev/null; then
  blhc --all "$tmp/build.log" >"$tmp/blhc.out" 2>&1 || fail "blhc on the build log: $(head -n 20 "$tmp/blhc.out")"
  [ ! -s "$tmp/blhc.out" ] || fail "blhc on the build log: $(head -n 20 "$tmp/blhc.out")"
else
  echo "no blhc here: the build log is not read by it"
fi

# The tests of what the distribution's flags and folders change: the game
# and its test programs, as that build made them.  (The packaging layer is
# the build's that runs this one: the distribution's flags are
# packaging.flags', and each of its tests makes the builds it needs.)
(cd "$build" && ctest -j4 -L '^(game|terminal)$' --output-on-failure) >"$tmp/ctest.log" 2>&1 ||
  fail "the tests fail in $odd: $(grep -A 20 -m 3 'Failed\|\*\*\*' "$tmp/ctest.log" | head -n 40)"
echo "ok: built as debhelper builds it in '$odd', blhc clean, $(grep -E '^[0-9]+% tests passed' "$tmp/ctest.log")"
