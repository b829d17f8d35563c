#!/bin/sh
# Whether what the tests run is built from the sources as they are now: each
# program newer than every source it is made of.  Where one is not, says so
# at once and in a word ("not built"), with the command that builds it,
# and the tests that need it are not run.  Builds nothing itself: the
# tests run side by side, and none of them builds the tree they share.
#   built.sh SOURCE BUILD PROGRAM=SOURCES...   (SOURCES: paths under SOURCE, split by :)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$1 build=$2
shift 2
stale=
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
