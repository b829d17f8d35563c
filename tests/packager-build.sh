#!/bin/sh
# The game built as Debian's debhelper builds a package, from sources in a
# folder whose path has a blank and Polish letters: the distribution's
# flags (dpkg-buildflags, hardening=+all), build type None, prefix /usr,
# a verbose build log.  blhc finds nothing to say of that log (where it is
# installed), and every test of that build passes there.
#   packager-build.sh SOURCE BUILDER
# (BUILDER: the builder's own choices, cmake -C.)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$(cd "$1" && pwd) builder=$2
command -v dpkg-buildflags >/dev/null || missing "no dpkg-buildflags here (Debian: dpkg-dev)"

# The sources as a tarball has them: no build folders, no git, no npm's.
odd="$tmp/źródła gry/oprychy 1.0"
mkdir -p "$odd"
(cd "$source" && tar -cf - --exclude='./build*' --exclude=./node_modules --exclude=./.git .) | (cd "$odd" && tar -xf -)

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
build=$odd/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE 2>/dev/null || uname -m)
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

# Every test of that build, but this one (which would start it again) and
# the machines' (two more builds of their own, whose folders have nothing
# to do with this one's name).
(cd "$build" && ctest -j4 -E '^packaging\.(debhelper_build|other_machines)$' --output-on-failure) >"$tmp/ctest.log" 2>&1 ||
  fail "the tests fail in $odd: $(grep -A 20 -m 3 'Failed\|\*\*\*' "$tmp/ctest.log" | head -n 40)"
echo "ok: built as debhelper builds it in '$odd', blhc clean, $(grep -E '^[0-9]+% tests passed' "$tmp/ctest.log")"
