#!/bin/sh
# The game built and packed where the table of machines does not say what
# the machine is: on a machine outside the table (i386, ppc64el, s390x,
# loong64...: here, a table without this machine's row), and under another
# personality than the compiler's (setarch linux32 with an x86_64
# compiler, as a 32-bit chroot's tools may run).  Either way it builds, its
# install and packages pass packaging.install' checks, and they are for
# the machine the game is for.
#   other-machines.sh SOURCE CXX BUILDER
# (BUILDER: the builder's own choices, cmake -C.)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$(cd "$1" && pwd) cxx=$2 builder=$3
here=$(dirname "$0")

built() { # FOLDER [CMAKE ARGS...]: the game and its packages' files, without tests
  dir=$1
  shift
  cmake -C "$builder" -S "$source" -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir" -j2 >>"$dir.log" 2>&1 || fail "the build in $dir failed: $(tail -n 5 "$dir.log")"
}

# A machine outside the table.
this=$(cmake "-DCOLUMNS=name;processor" -P "$source/cmake/machines.cmake" |
  awk -F '\t' -v m="$(uname -m)" '$2 == m { print $1 }')
[ -n "$this" ] || skip "this machine ($(uname -m)) is outside the table already: packaging.install is this test"
grep -v "^${this}[[:space:]]" "$source/cmake/machines.txt" >"$tmp/machines.txt"
built "$tmp/outside" "-DOPRYCHY_MACHINES_FILE=$tmp/machines.txt"
sh "$here/package.sh" "$tmp/outside" || fail "the packages of a machine outside the table fail their checks"
echo "ok: a machine outside the table"

# A 32-bit personality over a 64-bit compiler.
if [ "$(uname -m)" = x86_64 ] && command -v setarch >/dev/null && setarch linux32 true 2>/dev/null; then
  dir=$tmp/linux32
  { setarch linux32 cmake -C "$builder" -S "$source" -B "$dir" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF &&
    setarch linux32 cmake --build "$dir" -j2; } >"$dir.log" 2>&1 ||
    fail "the build under setarch linux32 failed: $(tail -n 5 "$dir.log")"
  setarch linux32 sh "$here/package.sh" "$tmp/linux32" || fail "the packages made under setarch linux32 fail their checks"
  echo "ok: under setarch linux32"
else
  echo "no setarch linux32 here: the 32-bit personality is not tried"
fi
