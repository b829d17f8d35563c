#!/bin/sh
# The manual page renders without a single warning.
command -v man >/dev/null 2>&1 || { echo "skipped: man is not installed"; exit 77; }
warnings=$(MANWIDTH=80 man --warnings -E ascii -l "$1" 2>&1 >/dev/null) || { echo "man failed"; exit 1; }
[ -z "$warnings" ] || { printf '%s\n' "$warnings"; exit 1; }
for section in NAZWA SKLADNIA OPIS ZASADY WEJSCIE "KOD WYJSCIA" PLIKI; do
  MANWIDTH=80 man -E ascii -l "$1" 2>/dev/null | grep -q "^$section" || { echo "no section $section"; exit 1; }
done
