#!/bin/sh
# Whether what the tests run is built from the sources as they are now: each
# program newer than every source it is made of.  Where one is not, says so
# at once and in a word ("not built"), with the command that builds it,
# and the tests that need it are not run.  Builds nothing itself: the
# tests run side by side, and none of them builds the tree they share.
# With --generated, also the build's own files, held against every file
# that CMake read to make them, as the generator lists them (Makefiles or
# Ninja): a packing that found them stale would have make configure the
# shared tree again under the other tests.
#   built.sh SOURCE BUILD [--generated] PROGRAM=SOURCES...   (SOURCES: paths under SOURCE, split by :)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$1 build=$2
shift 2
stale=
# What CMake read to generate BUILD, a file a line, as the generator lists
# them (absolute, or relative to BUILD); first the file that it touches
# each time it generates.
inputs() {
  if [ -f "$build/CMakeFiles/Makefile.cmake" ]; then
    echo CMakeFiles/cmake.check_cache
    sed -n '/^set(CMAKE_MAKEFILE_DEPENDS/,/^ *)/s/^ *"\(.*\)"$/\1/p' "$build/CMakeFiles/Makefile.cmake"
  elif [ -f "$build/build.ninja" ]; then
    echo build.ninja
    # (One line, where $ escapes a blank, a colon and itself.)
    sed -n 's/^build build\.ninja: RERUN_CMAKE | //p' "$build/build.ninja" |
      sed 's/\$\$/\x01/g; s/\$ /\x02/g; s/\$:/:/g' | tr ' ' '\n' | tr '\002\001' ' $'
  fi
}
if [ "${1-}" = --generated ]; then
  shift
  inputs >"$tmp/inputs"
  stamp=$(head -n 1 "$tmp/inputs")
  case $stamp in /*) ;; ?*) stamp=$build/$stamp ;; esac
  if [ -n "$stamp" ] && [ -e "$stamp" ]; then
    # (One that is gone is no matter: CMake lists some that may never be.)
    (cd "$build" && tail -n +2 "$tmp/inputs" | xargs -r -d '\n' sh -c 'find "$@" -maxdepth 0 -newer "$0" 2>/dev/null' "$stamp") >"$tmp/newer" || true
    while IFS= read -r input; do
      stale="$stale\n  ${input#"$source"/} is newer than the build's own files"
    done <"$tmp/newer"
  else
    stale="$stale\n  $build is not configured: it has no files of make's or ninja's"
  fi
fi
for pair; do
  program=${pair%%=*}
  [ -e "$program" ] || { stale="$stale\n  $program is missing"; continue; }
  IFS=:
  for input in ${pair#*=}; do
    unset IFS
    newer=$(find "$source/$input" -newer "$program" -type f 2>/dev/null | head -n 1)
    [ -z "$newer" ] || stale="$stale\n  ${newer#"$source"/} is newer than $program"
  done
  unset IFS
done
[ -z "$stale" ] || fail "not built:$(printf '%b' "$stale")
build it first: cmake --build $build (or cmake --build --preset NAME, with the preset you configured)"
echo "ok: every program the tests run is newer than its sources"
