# shellcheck shell=bash
# What the release scripts share, read at their start, after they have set
# NAME (for their messages) and USAGE (their words, as "SCRIPT ARGS"):
#   . "$(dirname "$0")/lib.sh"

# The script's own words at its top, its manual: for --help.
manual() { sed -n '2,/^[^#]/{/^#/!q;s/^# \{0,1\}//;p;}' "$0"; }
# --help or -h anywhere before --: the manual, and nothing done.
asks_help() {
  local word
  for word; do
    case $word in
    -h | --help) return 0 ;;
    --) return 1 ;;
    esac
  done
  return 1
}
# Words that are not the script's: said, with its usage, and nothing done.
refuse() {
  echo "$NAME: $*" >&2
  echo "usage: $USAGE (--help tells more)" >&2
  exit 2
}
# The version of the sources SOURCE, as their build has it (cmake/version.cmake):
# project()'s, with CHANGELOG.md's word on whether it is released yet.
version_of() { cmake -DSOURCE="$1" -P "$1/cmake/version.cmake"; }
# The table of machines of the sources SOURCE, as its one reader gives it:
# a line for each, with the columns named, in that order.
machines_of() { # SOURCE COLUMN...
  local src=$1 IFS=';'
  shift
  cmake "-DCOLUMNS=$*" -P "$src/cmake/machines.cmake"
}
