# shellcheck shell=sh
# What the shell tests share, read at their start:
#   . "$(dirname "$0")/lib.sh"
# A test stops at the first command that fails and at an unset variable.
# It has a folder of its own, $tmp, removed when it ends, however it ends;
# TMPDIR points into it, so that what the tools it runs leave behind
# (lintian's, for one) goes with it and not into the shared /tmp.  fail
# says what is wrong and ends the test; skip says why it cannot run here
# and ends it as skipped (77, which CTest counts as such).  What must meet
# other programs in the shared TMPDIR (wine finds the server of a prefix
# there) takes $OPRYCHY_SHARED_TMPDIR.
set -eu
export OPRYCHY_SHARED_TMPDIR="${TMPDIR:-/tmp}"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/oprychy-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir "$tmp/tmp"
export TMPDIR="$tmp/tmp"
# Every time limit stretched for a slow builder: OPRYCHY_TIME_SCALE, a whole
# number (1 unless set), as the game's own tests take it.
time_scale=${OPRYCHY_TIME_SCALE:-1}
case $time_scale in *[!0-9]* | 0 | 0*) time_scale=1 ;; esac
fail() {
  echo "$*"
  exit 1
}
skip() {
  echo "skipped: $*"
  exit 77
}
# A test that makes every check and says each, not only the first that
# fails, as git's own tests have it: bad says what is wrong and counts it,
# and the test goes on; ok says a check that passed, and counts it; tally
# WHAT, at its end, fails the test if a check failed, saying how many, and
# else says ok.  (What the checks after it cannot do without still ends
# the test at once: fail.)
passes=0
failures=0
ok() {
  echo "ok: $*"
  passes=$((passes + 1))
}
bad() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
tally() {
  if [ "$failures" -ne 0 ]; then
    echo "FAIL: $*: $failures of the checks failed$([ "$passes" -eq 0 ] || echo ", $passes passed")"
    exit 1
  fi
  echo "ok: $*"
}
# A tool that the test needs is not here: skipped as above, but where CI
# runs it (CI=true), which installs every such tool, a failure.
missing() {
  if [ "${CI:-}" = true ]; then
    echo "FAILED: $* (CI installs it: .ci/run)"
    exit 1
  fi
  skip "$@"
}
# A build packed as its release is, into a folder of the test's own:
# pack BUILD GENERATOR FOLDER.  cpack installs the build there by the
# build's own install scripts, but builds nothing: the build it is given
# names a generator with no pre-install step (Ninja's), where a Makefiles
# build would run make on the shared tree first, and configure it again if
# it is stale, under every other test packing that tree at the same time.
# The packages are the same bytes as the build's own cpack makes.
pack() {
  mkdir -p "$3"
  printf 'include([==[%s/CPackConfig.cmake]==])\nset(CPACK_CMAKE_GENERATOR Ninja)\n' "$1" >"$3/CPackConfig.cmake"
  # (and nothing else can be checked without it: the test ends here)
  (cd "$3" && cpack -G "$2" >/dev/null) || {
    echo "FAIL: cpack cannot pack $1 as $2: is it built whole? (cmake --build '$1')"
    exit 1
  }
}
# A build whose install folders all lie under its prefix, as GNUInstallDirs'
# defaults do, so that a test can install it under a prefix of its own
# (cmake --install --prefix).  A build that names one of them whole
# (-DCMAKE_INSTALL_DATAROOTDIR=/usr/share, as some packagers' macros give
# it) would install that part into the system whatever the prefix: the test
# is skipped, and says so.  (packaging.options installs such a build.)
#   under_its_prefix BUILD
under_its_prefix() {
  for var in OPRYCHY_INSTALL_GAMESDIR CMAKE_INSTALL_DATAROOTDIR CMAKE_INSTALL_DATADIR CMAKE_INSTALL_MANDIR \
    CMAKE_INSTALL_DOCDIR; do
    case $(sed -n "s/^$var:[A-Z]*=//p" "$1/CMakeCache.txt") in
    /*) skip "$var is a folder named whole, which an install under a prefix of this test's own would not keep to" ;;
    esac
  done
}
# Whether a build's cache holds a variable true, as CMake reads a boolean
# (ON, YES, TRUE, Y or a number but 0): cache_true BUILD VARIABLE
cache_true() {
  case $(sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" | tr '[:lower:]' '[:upper:]') in
  ON | YES | TRUE | Y | [1-9]* | 0*[1-9]*) return 0 ;;
  *) return 1 ;;
  esac
}
# A function of the release scripts' library, dist/lib.sh (bash's), run
# with its words and in a bash of its own: release_lib FUNCTION WORD...
release_lib_file=$(cd "$(dirname "$0")" && pwd)/../dist/lib.sh
release_lib() { bash -c '. "$0" && "$@"' "$release_lib_file" "$@"; }
# An archive that lists its entries in the order of their names (a folder
# by its name alone), whatever order the file system gave them in, so that
# one tree packs to the same bytes anywhere: in_name_order ARCHIVE WHAT
in_name_order() {
  cmake -E tar tf "$1" | sed 's:/$::' >"$tmp/entries" || fail "$2 cannot be listed"
  LC_ALL=C sort -c "$tmp/entries" 2>"$tmp/sort.err" ||
    fail "$2 lists its entries out of the order of their names: $(cat "$tmp/sort.err")"
}
