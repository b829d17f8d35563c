#!/bin/sh
# A distribution's flags win: a protection that its CXXFLAGS or LDFLAGS
# choose, on or off, is the last word of its kind on every compile and
# link line, of the game and of its test programs alike, and the project's
# own default for it is not there to take it back.  A protection that they
# leave unsaid is the project's default.  One configure for each set of
# flags below; each line of the table a flag a packager could give, the
# pattern of the flags of its kind, and the word that must stand last.
#   packager-flags.sh SOURCE CXX BUILDER
# (BUILDER: the builder's own choices, cmake -C.)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$(cd "$1" && pwd) cxx=$2 builder=$3
[ "$(uname -s)" = Linux ] || skip "the hardening is the Linux game's"

# The last word of a line that matches a pattern (grep -E, whole words).
# (the line split into its words, as the compiler takes them)
# shellcheck disable=SC2086
last() { printf '%s\n' $2 | grep -E -x -- "$1" | tail -n 1; }
# The compile line of a source file, and the link line of a program.
compiled() { grep '"command"' "$build/compile_commands.json" | grep -F "/$1" | head -n 1; }
# (clang's -Xlinker -z -Xlinker now read as gcc's -Wl,-z,now)
linked() {
  { cat "$build/CMakeFiles/$1.dir/link.txt" 2>/dev/null || cat "$build/tests/CMakeFiles/$1.dir/link.txt"; } |
    sed 's/-Xlinker -z -Xlinker \([a-z]*\)/-Wl,-z,\1/g'
}

n=0
configure() { # CXXFLAGS LDFLAGS
  n=$((n + 1))
  build=$tmp/build-$n
  CXXFLAGS=$1 LDFLAGS=$2 cmake -C "$builder" -S "$source" -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=ON \
    >"$tmp/configure-$n.log" 2>&1 || fail "cmake with CXXFLAGS='$1' LDFLAGS='$2' failed: $(tail -n 5 "$tmp/configure-$n.log")"
  [ -f "$build/tests/CMakeFiles/game_tests.dir/link.txt" ] || missing "no test programs in this build (GoogleTest: libgtest-dev)"
}
check() { # WHAT LINE PATTERN WANTED
  got=$(last "$3" "$2")
  if [ "$got" != "$4" ]; then
    bad "$1: the last of $3 is '${got:-nothing}', where '$4' should stand"
  fi
}
stands() { # PATTERN WANTED: on the compile and link lines of the game and its tests
  for file in main.cpp game_test.cpp; do check "compiling $file" "$(compiled "$file")" "$1" "$2"; done
  for program in oprychy game_tests; do check "linking $program" "$(linked "$program")" "$1" "$2"; done
}
compiles() { # PATTERN WANTED: on the compile lines alone
  for file in main.cpp game_test.cpp; do check "compiling $file" "$(compiled "$file")" "$1" "$2"; done
}
links() { # PATTERN WANTED: on the link lines alone
  for program in oprychy game_tests; do check "linking $program" "$(linked "$program")" "$1" "$2"; done
}

stack='-f(no-)?stack-protector(-all|-strong|-explicit)?'
clash='-f(no-)?stack-clash-protection'
cf='-fcf-protection(=[a-z]+)?'
fortify='(-D|-U|-Wp,-D)_FORTIFY_SOURCE(=[0-9])?'
pie='-(f(no-)?(pie|PIE)|(no-)?pie)'
now='-Wl,-z,(now|lazy)'
relro='-Wl,-z,(no)?relro'

# Nothing said: the project's defaults, each once.
configure "-O2" ""
compiles "$stack" -fstack-protector-strong
compiles "$clash" -fstack-clash-protection
compiles "$fortify" -D_FORTIFY_SOURCE=2
compiles "$pie" -fPIE
links "$pie" -pie
links "$now" -Wl,-z,now
links "$relro" -Wl,-z,relro
case $(uname -m) in x86_64 | i?86) compiles "$cf" -fcf-protection ;; esac

# Each protection turned another way, or off.
configure "-O2 -fstack-protector-all -fcf-protection=none -U_FORTIFY_SOURCE -fno-stack-clash-protection" \
  "-no-pie -Wl,-z,lazy"
stands "$stack" -fstack-protector-all
stands "$cf" -fcf-protection=none
compiles "$fortify" -U_FORTIFY_SOURCE
compiles "$clash" -fno-stack-clash-protection
links "$pie" -no-pie
compiles "$pie" ""
links "$now" -Wl,-z,lazy
configure "-O2 -fno-stack-protector -Wp,-D_FORTIFY_SOURCE=3" "-Wl,-z,norelro"
stands "$stack" -fno-stack-protector
compiles "$fortify" -Wp,-D_FORTIFY_SOURCE=3
links "$relro" -Wl,-z,norelro
links "$now" -Wl,-z,now

# No folder of the build's in the game unless asked: a distribution maps
# the paths its own way (Debian's flags do), or finds the sources by them
# (Fedora's debugsource).
! compiled main.cpp | grep -q -e '-ffile-prefix-map' || bad "the project maps the build's folders though not asked to"
tally "the distribution's flags stand, and the project's defaults where they say nothing"
