#!/usr/bin/env bash
# The tests that a slow, busy machine could break if they leaned on timing:
# the page's in Chromium, Firefox and WebKit, the launcher's and the
# pseudo-terminal's.  They run ROUNDS times in a row (5 unless told) on two
# cores only, as the smallest machine CI may get, while stress-ng keeps the
# same two cores busy; every round must pass whole.  The tests are taken by
# their labels (page, browsers, terminal), so that none drops out when it
# is renamed.  Builds the preset all first, in build-all/.
#   bash tests/soak.sh [ROUNDS]
# OPRYCHY_SOAK_CORES names the two cores (0,1 unless told).  Needs
# stress-ng (Debian: stress-ng).  Ends with "N passed, N failed" (rounds),
# each round's log, with its tests' times, kept in build-all/soak/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
cores=${OPRYCHY_SOAK_CORES:-0,1}
build=$root/build-all
labels='^(page|browsers|terminal)$'
command -v stress-ng >/dev/null || { echo "soak: needs stress-ng (apt-get install stress-ng)"; exit 1; }
command -v taskset >/dev/null || { echo "soak: needs taskset (util-linux)"; exit 1; }
case $rounds in '' | *[!0-9]*) echo "soak: ROUNDS is a number, not $rounds"; exit 2 ;; esac

(cd "$root" && cmake --preset all >/dev/null && cmake --build --preset all >/dev/null)
logs=$build/soak
mkdir -p "$logs"
count=$(ctest --test-dir "$build" -N -L "$labels" | sed -n 's/^Total Tests: //p')
[ "${count:-0}" -gt 0 ] || { echo "soak: no such tests in $build"; exit 1; }

# The load: two workers that keep the two cores busy for as long as the
# rounds can take, and no longer; gone when this script ends, however.
# A round runs in a process group of its own, which a stop ends whole.
taskset -c "$cores" stress-ng --cpu 2 --timeout "$((rounds * 1800))s" --quiet &
stress=$!
round_group=
trap 'kill "$stress" 2>/dev/null || true; wait "$stress" 2>/dev/null || true' EXIT
stop() {
  [ -z "$round_group" ] || kill -TERM -- -"$round_group" 2>/dev/null || true
  exit "$1"
}
trap 'stop 130' INT
trap 'stop 143' TERM

passed=0
failed=0
echo "soak: $count tests, $rounds rounds, on cores $cores with stress-ng --cpu 2 on the same cores"
for round in $(seq "$rounds"); do
  start=$SECONDS
  log=$logs/round-$round.log
  setsid taskset -c "$cores" ctest --test-dir "$build" -L "$labels" -j2 --output-on-failure >"$log" 2>&1 &
  round_group=$!
  if wait "$round_group"; then
    passed=$((passed + 1))
    echo "soak: round $round passed in $((SECONDS - start)) s (its log: $log)"
  else
    failed=$((failed + 1))
    echo "soak: round $round FAILED in $((SECONDS - start)) s: $(grep -E '\((Failed|Timeout)\)' "$log" |
      sed 's/.* - //' | paste -sd ' ') (its log: $log)"
  fi
done
echo "soak: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
