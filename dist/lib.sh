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
# git as the release reads a commit, whatever the maker's git config says:
# the modes that git archive gives umask 022's, as everywhere in the
# release (not git's own 002, nor the maker's, by tar.umask), and every
# file as committed, with no line ends turned into CR LF (core.autocrlf,
# core.eol, or the maker's own attributes).  committed_git ARG...
committed_git() { git -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf -c core.attributesFile=/dev/null "$@"; }
# The version of the last commit of the checkout ROOT, as its source
# tarball will have it: what the release is made of, whatever the working
# tree holds.  committed_version_of ROOT
committed_version_of() {
  local committed status=0
  committed=$(mktemp -d) || return 1
  committed_git -C "$1" archive --format=tar HEAD CMakeLists.txt CHANGELOG.md cmake | tar -xf - -C "$committed" &&
    version_of "$committed" || status=1
  rm -rf -- "$committed"
  return "$status"
}
# Where dist/make puts what it makes for the checkout ROOT, unless told: the
# release of VERSION into build-dist/VERSION, and the Debian roots, kept
# between runs, into build-dist/roots (or OPRYCHY_ROOTS).
#   release_folder ROOT VERSION, roots_folder ROOT
release_folder() { echo "$1/build-dist/$2"; }
roots_folder() { echo "${OPRYCHY_ROOTS:-$1/build-dist/roots}"; }
# A game's build id, and where its symbols are kept under it, as a
# debugger looks for them (the .ddeb's and the RPM's debuginfo alike):
# build_id GAME, symbols_of ID.  (readelf's words on a file of symbols,
# which has no program interpreter, are left unsaid.)
build_id() { LC_ALL=C readelf -n "$1" 2>/dev/null | sed -n 's/^ *Build ID: *//p'; }
symbols_of() { echo "/usr/lib/debug/.build-id/${1:0:2}/${1:2}.debug"; }
# The Debian suites a release is checked in, oldest first: built in the
# oldest (where its oldest players are), installed and played in each, and
# linted by the newest's own lintian and appstreamcli.
# shellcheck disable=SC2034 # (read by dist/make and dist/check)
suites=(bullseye bookworm trixie)
# shellcheck disable=SC2034
oldest_suite=${suites[0]}
# shellcheck disable=SC2034
newest_suite=${suites[${#suites[@]} - 1]}
# The table of targets of the sources SOURCE, as its one reader gives it:
# a line for each Linux machine (targets_of: for each target, Windows and
# the page too), with the columns named, in that order.
machines_of() { # SOURCE COLUMN...
  local src=$1 IFS=';'
  shift
  cmake "-DCOLUMNS=$*" -P "$src/cmake/machines.cmake"
}
targets_of() { # SOURCE COLUMN...
  local src=$1 IFS=';'
  shift
  cmake "-DCOLUMNS=$*" -DTARGETS=ON -P "$src/cmake/machines.cmake"
}

# --- A release's folder.  As root, a release takes only what root, or the
# maker (the owner of the checkout it is made from), has made and no one
# else can change, and it deletes only what a release made there: its mark
# (.oprychy-release) names those files, but its lines are never taken for
# paths; a file goes only when the folder itself lists it by a name of the
# mark, and it is root's own plain file.  Each folder is read from inside
# it (cd -P), so that no link, and no folder put in its place meanwhile,
# leads elsewhere.
release_mark=.oprychy-release
# What is wrong with PATH, a folder (or a folder above FOLDER, or a plain
# file) of one of the owners UID..., that no one else may write (a folder
# above may be sticky, as /tmp: there no one else can take its entries
# away): said, and 1; nothing, when it is so.  PATH itself is not followed.
# kept PATH folder|above|file UID...
kept() {
  local path=$1 kind=$2 raw owner links mode type uid
  shift 2
  read -r raw owner links < <(stat -c '%f %u %h' -- "$path" 2>/dev/null) || {
    echo "$path is not there"
    return 1
  }
  mode=$((16#$raw))
  type=$((mode & 8#170000))
  if [ "$kind" = file ]; then
    [ "$type" -eq $((8#100000)) ] || { echo "$path is no plain file"; return 1; }
    [ "$links" -eq 1 ] || { echo "$path has other names (hard links)"; return 1; }
  else
    [ "$type" -eq $((8#040000)) ] || { echo "$path is no folder"; return 1; }
  fi
  for uid; do
    [ "$owner" != "$uid" ] || break
  done
  [ "$owner" = "$uid" ] || { echo "$path belongs to another user (uid $owner)"; return 1; }
  if [ $((mode & 8#022)) -ne 0 ] && { [ "$kind" != above ] || [ $((mode & 8#1000)) -eq 0 ]; }; then
    echo "$path may be written by others (mode $(printf %o $((mode & 8#7777))))"
    return 1
  fi
}
# Whether FOLDER, an absolute path with no link in it (as pwd -P gives it,
# and taken whole: a name may end in a newline, which $(...) drops), may take a
# release of MAKER (a uid): every folder above it root's or the maker's,
# that no one else can change; and FOLDER not there yet, empty (then it is
# replaced whole), or an earlier release (root's, that no one else may
# write; its mark root's, each of its lines a name, no path; and each of
# its entries named in the mark and root's own plain file).  What is wrong
# is said, and 1.  takes_release FOLDER MAKER
takes_release() {
  local out=$1 maker=$2 above entry line strangers=()
  case $out in /?*) ;; *) echo "$out is no absolute path" && return 1 ;; esac
  above=${out%/*}
  while :; do
    kept "${above:-/}" above 0 "$maker" || return 1
    [ -n "$above" ] || break
    above=${above%/*}
  done
  if [ -L "$out" ]; then
    echo "$out is a link"
    return 1
  fi
  [ -e "$out" ] || return 0
  [ -d "$out" ] || { echo "$out is not a folder"; return 1; }
  (
    cd -P -- "$out" 2>/dev/null || { echo "$out cannot be read"; exit 1; }
    # (The folder as it was named, and no other put in its place.)
    here=$(pwd -P && echo .)
    [ "${here%??}" = "$out" ] || { echo "$out was put in another folder's place"; exit 1; }
    owner=$(stat -c %u .)
    [ "$owner" = 0 ] || [ "$owner" = "$maker" ] || { echo "$out belongs to another user (uid $owner)"; exit 1; }
    # (An empty folder is replaced whole, and nothing is taken from it.)
    shopt -s nullglob dotglob
    set -- *
    [ $# -gt 0 ] || exit 0
    kept . folder 0 >/dev/null || {
      echo "$out is not root's own folder, that no one else may write, as a release's is"
      exit 1
    }
    if [ ! -e "$release_mark" ] && [ ! -L "$release_mark" ]; then
      echo "$out holds what no release of oprychy made (no $release_mark; it holds ${*:1:3}$([ $# -le 3 ] || echo ' ...'))"
      exit 1
    fi
    kept "$release_mark" file 0 >/dev/null || {
      echo "$out/$release_mark is not root's own plain file, that no one else may write, as a release's mark is"
      exit 1
    }
    while IFS= read -r line || [ -n "$line" ]; do
      case $line in
      '' | . | .. | */*)
        echo "$out/$release_mark names what is no file of the folder: $line"
        exit 1
        ;;
      esac
    done <"$release_mark"
    for entry; do
      [ "$entry" != "$release_mark" ] || continue
      if ! grep -qxF -- "$entry" "$release_mark" || ! kept "$entry" file 0 >/dev/null; then
        strangers+=("$entry")
      fi
    done
    if [ ${#strangers[@]} -gt 0 ]; then
      echo "$out holds what no release of oprychy made (${strangers[*]:0:3}$([ ${#strangers[@]} -le 3 ] || echo ' ...'))"
      exit 1
    fi
  )
}
# The release in NEW put in place as FOLDER (both paths as takes_release has
# them, NEW a folder beside FOLDER): its files summed, in SHA256SUMS, and
# listed in its mark, in the order of their names as the C locale has them
# (whatever the maker's); FOLDER's earlier release, if it takes one, goes
# (its files, then its mark), and NEW is then renamed FOLDER in one step
# (rename(2), never into a folder of that name), which fails if anything
# else has come into FOLDER meanwhile.  What is wrong is said, and 1; NEW
# is then kept, with no SHA256SUMS.  put_release NEW FOLDER MAKER
put_release() {
  local new=$1 out=$2 maker=$3
  (
    export LC_ALL=C
    cd -P -- "$new" || exit 1
    sha256sum -- * >SHA256SUMS || exit 1
    ls -A >"$release_mark" || exit 1
    takes_release "$out" "$maker" || exit 1
    above=${out%/*}
    cd -P -- "${above:-/}" || exit 1
    name=${out##*/}
    if [ -e "$name" ]; then
      (
        cd -P -- "$name" || exit 1
        shopt -s nullglob dotglob
        for entry in *; do
          [ "$entry" = "$release_mark" ] || rm -f -- "./$entry" || exit 1
        done
        rm -f -- "./$release_mark"
      ) || { echo "$out: its earlier release could not be taken away"; exit 1; }
    fi
    mv -fT -- "${new##*/}" "$name" 2>&1 || exit 1
  ) && return 0
  rm -f -- "$new/SHA256SUMS" "$new/$release_mark"
  return 1
}
