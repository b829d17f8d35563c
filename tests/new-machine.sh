#!/bin/sh
# A new machine is one row of the table of targets (cmake/machines.txt) and
# nothing else: with the row, and no preset or test of its own, a build
# that asks for its tests configures.  Where its cross compiler and
# qemu-user are here (stand-ins, on PATH: configuring only finds them), it
# has the machine's tests, named after it; where they are not, its one
# test says what to install, as Debian names the packages.
#   new-machine.sh SOURCE CXX BUILDER
# (BUILDER: the builder's own choices, cmake -C.)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$(cd "$1" && pwd) cxx=$2 builder=$3

{
  cat "$source/cmake/machines.txt"
  echo 'newcpu64 newcpu64-linux-gnu newcpu64 newcpu64 newcpu64 NewCPU qemu-newcpu64 trixie DEB,RPM,TGZ'
} >"$tmp/machines.txt"
configured() { # FOLDER: the build configured with the new row, asking for its tests; what it says of them in FOLDER.said
  cmake -C "$builder" -S "$source" -B "$1" -DCMAKE_CXX_COMPILER="$cxx" -DOPRYCHY_TESTS=ON \
    -DOPRYCHY_MACHINES_FILE="$tmp/machines.txt" -DOPRYCHY_CROSS_TESTS=ON -DOPRYCHY_CROSS_MACHINES=newcpu64 \
    >"$1.log" 2>&1 || fail "a table with the row of a new machine does not configure: $(tail -n 8 "$1.log")"
  grep -F 'newcpu64:' "$1.log" >"$1.said" || fail "configure says nothing of the new machine: $(tail -n 8 "$1.log")"
}
tests_of() { # FOLDER: the new machine's tests there, one a line
  (cd "$1" && ctest -N) | sed -n 's/^ *Test *#[0-9]*: \(newcpu64\.\)/\1/p'
}
same() { # WHAT GOT EXPECTED
  [ "$2" = "$3" ] || fail "$1:
$2
and not, as it should:
$3"
}

mkdir "$tmp/bin"
for tool in newcpu64-linux-gnu-g++ qemu-newcpu64; do
  printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/$tool"
  chmod +x "$tmp/bin/$tool"
done
PATH=$tmp/bin:$PATH configured "$tmp/tools"
same "configure says of the new machine, whose tools are here" "$(cat "$tmp/tools.said")" \
  "--   newcpu64: tested under $tmp/bin/qemu-newcpu64"
same "the new machine's tests (and those of game_tests, found when it is built)" "$(tests_of "$tmp/tools")" \
  "newcpu64.built
newcpu64.install_and_packages"
echo "ok: a new machine with its tools"

configured "$tmp/none"
same "configure says of the new machine, whose tools are not here" "$(cat "$tmp/none.said")" \
  "--   newcpu64: not tested: install newcpu64-linux-gnu-g++ (g++-newcpu64-linux-gnu), qemu-newcpu64 (qemu-user)"
same "the new machine's tests" "$(tests_of "$tmp/none")" newcpu64.skipped
echo "ok: a new machine without its tools"
