#!/bin/sh
# A command run on a builder that lacks what is named: a program (by its
# name, wherever a shell or CMake would look for it: PATH and the system's
# folders) or /dev/pts (a build root without pseudo-terminals, as chroots
# and containers may have).  What it hides stays where it is for everything
# else: the command runs in a mount namespace of its own (unshare, as root,
# or in a user namespace of its own where the kernel allows one), each
# program covered by /dev/null, which nothing can run, and /dev/pts by an
# empty tmpfs.  Where no such namespace can be had, the command is not run
# and the test is skipped (77), saying so.
#   hidden.sh WHAT... -- COMMAND...
set -eu
if [ "${OPRYCHY_HIDING:-}" != yes ]; then
  if [ "$(id -u)" = 0 ]; then
    how=--mount
  else
    how="--mount --map-root-user"
  fi
  # shellcheck disable=SC2086
  unshare $how true 2>/dev/null || {
    echo "skipped: cannot hide $* here: no mount namespace of its own (unshare --mount: root, or user namespaces)"
    exit 77
  }
  # shellcheck disable=SC2086
  OPRYCHY_HIDING=yes exec unshare $how --propagation private sh "$0" "$@"
fi
unset OPRYCHY_HIDING

while [ $# -gt 0 ] && [ "$1" != -- ]; do
  case $1 in
  /dev/pts)
    mount -t tmpfs -o mode=0755 hidden /dev/pts
    ;;
  */*)
    echo "hidden.sh hides a program by its name, or /dev/pts, not $1"
    exit 2
    ;;
  *)
    # (Every folder of PATH and the system's, each covered once: a link
    # leads to the file it names.)
    dirs=$(printf '%s\n' "$PATH" | tr ':' '\n')
    for dir in $dirs /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin /usr/games /usr/local/games; do
      [ -x "$dir/$1" ] && [ ! -d "$dir/$1" ] || continue
      mount --bind /dev/null "$dir/$1"
    done
    ! command -v "$1" >/dev/null 2>&1 || {
      echo "hidden.sh could not hide $1: $(command -v "$1")"
      exit 2
    }
    ;;
  esac
  shift
done
[ $# -gt 1 ] || {
  echo 'usage: hidden.sh WHAT... -- COMMAND...'
  exit 2
}
shift
exec "$@"
