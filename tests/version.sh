#!/bin/sh
# The version of a build (cmake/version.cmake), of small source folders
# made here: a release is project()'s version where CHANGELOG.md's newest
# section is that release; with a section "## Niewydane" above it, the
# release to come, ~dev and the time of the commit (from a source tarball's
# cmake/commit, or from git where the folder is a checkout of its own),
# which dpkg and rpm sort after the release before and before the release
# to come; a project() that does not fit CHANGELOG.md stops the build.
#   version.sh SOURCE CMAKE
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$1 cmake=$2
# A folder: project()'s version, CHANGELOG.md's first heading, what
# cmake/commit holds.
folder() { # NAME VERSION HEADING COMMIT
  mkdir -p "$tmp/$1/cmake"
  printf 'project(oprychy VERSION %s LANGUAGES CXX)\n' "$2" >"$tmp/$1/CMakeLists.txt"
  printf '# Zmiany\n\n%s\n\n- Zmiana.\n\n## 1.2.0 - 2025-01-01\n\nPierwsze.\n' "$3" >"$tmp/$1/CHANGELOG.md"
  printf '%s\n' "$4" >"$tmp/$1/cmake/commit"
}
version() { "$cmake" -DSOURCE="$tmp/$1" -P "$source/cmake/version.cmake" 2>"$tmp/$1.err"; }
case_() { # NAME WANTED
  got=$(version "$1") || got="(stopped) $(tr -s '\n ' '  ' <"$tmp/$1.err")"
  # shellcheck disable=SC2254 # (the wanted words are a pattern)
  case $got in
  $2) ok "$1: $got" ;;
  *) bad "$1: wanted $2, got $got" ;;
  esac
}

folder release 1.2.0 '## 1.2.0 - 2025-01-01' '$Format:%ct$'
case_ release 1.2.0
# (1735776000 is 2025-01-02 00:00:00 UTC)
folder tarball 1.2.1 '## Niewydane' 1735776000
case_ tarball 1.2.1~dev20250102.000000
folder copy 1.2.1 '## Niewydane' '$Format:%ct$'
case_ copy 1.2.1~dev
if command -v git >/dev/null 2>&1; then
  folder checkout 1.2.1 '## Niewydane' '$Format:%ct$'
  (cd "$tmp/checkout" && git init -q && git add . &&
    GIT_COMMITTER_DATE='2025-03-04T05:06:07Z' git -c user.name=t -c user.email=t@example.org commit -q -m t) ||
    fail "git cannot make a checkout here"
  case_ checkout 1.2.1~dev20250304.050607
  # A maker who signs commits and has git show signatures in its log.
  if command -v gpg >/dev/null 2>&1; then
    export GNUPGHOME="$tmp/gnupg"
    mkdir -m 700 "$GNUPGHOME"
    folder signed 1.2.1 '## Niewydane' '$Format:%ct$'
    gpg --batch --quiet --passphrase '' --quick-gen-key t@example.org ed25519 sign never 2>/dev/null &&
      (cd "$tmp/signed" && git init -q && git add . && git config log.showSignature true &&
        GIT_COMMITTER_DATE='2025-03-04T05:06:08Z' git -c user.name=t -c user.email=t@example.org \
          -c user.signingkey=t@example.org commit -q -S -m t) ||
      fail "gpg and git cannot make a signed commit here"
    case_ signed 1.2.1~dev20250304.050608
  else
    echo "no gpg here: a signed commit is not tried"
  fi
  # A copy of the sources inside some other checkout: not its commit.
  folder checkout/inner 1.2.1 '## Niewydane' '$Format:%ct$'
  case_ checkout/inner 1.2.1~dev
else
  echo "no git here: the version of a checkout is not tried"
fi
folder behind 1.2.0 '## 1.1.0 - 2024-01-01' '$Format:%ct$'
case_ behind "(stopped) *project() says 1.2.0, but CHANGELOG.md's newest release is 1.1.0*"
folder not_next 1.2.0 '## Niewydane' 1735776000
case_ not_next "(stopped) *not the release after 1.2.0*"

# How package managers sort them: the release before, the builds on the
# way, the release they lead to.
order='1.2.0 1.2.1~dev 1.2.1~dev20250102.000000 1.2.1~dev20250304.050607 1.2.1'
if command -v dpkg >/dev/null 2>&1; then
  # shellcheck disable=SC2086 # (the versions, a word each)
  set -- $order
  while [ $# -gt 1 ]; do
    dpkg --compare-versions "$1" lt "$2" || bad "dpkg sorts $2 before $1"
    shift
  done
else
  echo "no dpkg here: its order is not tried"
fi
if command -v rpm >/dev/null 2>&1 && [ "$(rpm --eval '%{lua: print(rpm.vercmp("1", "2"))}' 2>/dev/null)" = -1 ]; then
  # shellcheck disable=SC2086
  set -- $order
  while [ $# -gt 1 ]; do
    [ "$(rpm --eval "%{lua: print(rpm.vercmp(\"$1\", \"$2\"))}")" = -1 ] || bad "rpm sorts $2 before $1"
    shift
  done
else
  echo "no rpm here (with rpm.vercmp): its order is not tried"
fi
tally "the versions of releases and of builds between them"
