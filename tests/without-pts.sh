#!/bin/sh
# The terminal's tests in a build root without pseudo-terminals (no
# /dev/pts: hidden.sh hides it), as chroots and containers may be: each of
# them is skipped and says why, none fails, and none passes that would
# need one.
#   without-pts.sh GAME_TESTS FILTER
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
[ ! -e /dev/pts/ptmx ] || fail "/dev/pts is here: run under hidden.sh /dev/pts"
"$1" --gtest_filter="$2" >"$tmp/out" 2>&1 ||
  fail "the terminal's tests fail without /dev/pts: $(grep -B 2 -A 3 'Failure\|FAILED' "$tmp/out" | head -n 30)"
ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$tmp/out")
skipped=$(grep -c '^\[  SKIPPED \] .* ([0-9]* ms)$' "$tmp/out" || true)
[ -n "$ran" ] && [ "$ran" -gt 0 ] || fail "no terminal test ran: $(tail -n 5 "$tmp/out")"
[ "$skipped" = "$ran" ] || fail "$ran terminal tests ran without /dev/pts, $skipped of them skipped: $(tail -n 20 "$tmp/out")"
reasons=$(grep -c '^no pseudo-terminal here' "$tmp/out" || true)
[ "$reasons" = "$ran" ] || fail "the skipped tests do not all say why: $(grep -A 1 'Skipped$' "$tmp/out" | head -n 10)"
echo "ok: the $ran terminal tests skipped without /dev/pts, each saying why: $(grep -m 1 '^no pseudo-terminal here' "$tmp/out")"
