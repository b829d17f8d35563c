#!/bin/sh
# Starts (start) or stops (stop) the wine session the Windows tests share: a
# wineserver that stays, and Windows' own services already up, so that no
# game run waits for them or inherits their pipes.  (Not on tests/lib.sh:
# the session outlives this script, and must not be given a TMPDIR that
# goes when the script ends.)
set -eu
export WINEDEBUG=-all
case $1 in
start)
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1 || true # one may be running already
  # (Without a random address space layout, wine never fails to start.)
  if command -v setarch >/dev/null; then
    setarch -R wine wineboot -i </dev/null >/dev/null 2>&1
  else
    wine wineboot -i </dev/null >/dev/null 2>&1
  fi
  ;;
stop)
  wineserver -k </dev/null >/dev/null 2>&1 || true
  ;;
esac
