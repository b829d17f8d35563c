#!/bin/sh
# The release scripts' words: --help and -h (anywhere before --) print the
# manual and exit 0; an unknown option, a word too many or too few, is
# refused with the usage and exit 2; and either way nothing is made, in the
# folder they were started from or beside the sources, and nothing is
# asked of the machine (no root needed).  Each line of the table: the
# script, its words, the status, and a word of what it must say.
#   release-words.sh SOURCE
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$(cd "$1" && pwd)
# A copy of the scripts, with the files they read, and no git: whatever
# one of them might begin, it begins nowhere that matters.
mkdir -p "$tmp/src/cmake" "$tmp/cwd"
cp -R "$source/dist" "$tmp/src/"
cp "$source/CMakeLists.txt" "$tmp/src/"
cp "$source/cmake/machines.cmake" "$source/cmake/machines.txt" "$tmp/src/cmake/"
before=$(cd "$tmp/src" && find . | sort)
while IFS='|' read -r script words status says; do
  # (the words as the shell splits them)
  # shellcheck disable=SC2086
  (cd "$tmp/cwd" && "$tmp/src/dist/$script" $words) >"$tmp/out" 2>&1 </dev/null && got=0 || got=$?
  problem=
  [ "$got" = "$status" ] || problem="status $got, not $status"
  grep -q -F -- "$says" "$tmp/out" || problem="${problem:+$problem; }it does not say '$says'"
  [ -z "$(ls -A "$tmp/cwd")" ] || problem="${problem:+$problem; }it made $(ls -A "$tmp/cwd")"
  [ "$(cd "$tmp/src" && find . | sort)" = "$before" ] || problem="${problem:+$problem; }it made something beside the sources"
  if [ -n "$problem" ]; then
    bad "$script $words: $problem: $(head -c 300 "$tmp/out")"
    rm -rf "${tmp:?}/cwd"/* "$tmp/src/build-dist"
  fi
done <<'TABLE'
make|--help|0|dist/make [--no-tests] [--immediate] [FOLDER]
make|-h|0|dist/make [--no-tests] [--immediate] [FOLDER]
make|--no-tests --help|0|dist/make [--no-tests] [--immediate] [FOLDER]
make|--fast|2|usage: dist/make
make|-n wydanie|2|usage: dist/make
make|A B|2|one FOLDER at most
make|--no-tests A B|2|one FOLDER at most
check|--help|0|dist/check [--immediate] RELEASE ROOTS
check|-h|0|dist/check [--immediate] RELEASE ROOTS
check||2|usage: dist/check
check|a b c|2|usage: dist/check
check|a b c d e f|2|usage: dist/check
check|--immediate a b c|2|usage: dist/check
check|--fast a b c d|2|usage: dist/check
debian-root|--help|0|dist/debian-root [--from ROOT] SUITE ARCH FOLDER
debian-root|-h|0|dist/debian-root [--from ROOT] SUITE ARCH FOLDER
debian-root|--from|2|--from names no root
debian-root|--from korzen bullseye amd64|2|usage: dist/debian-root
debian-root|bullseye amd64|2|usage: dist/debian-root
debian-root|--suite bullseye amd64 korzen|2|usage: dist/debian-root
TABLE
tally "the release scripts' help and refusals"
