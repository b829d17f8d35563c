#!/bin/sh
# A manual page of the game, English or Polish (with its letters): it renders
# under man without a single warning, in a UTF-8 terminal and in the C
# locale (where the Polish letters stand as plain ones), has the sections of
# a games manual page in its language, and quotes the game's texts as the
# game writes them, taken from the game itself; mandoc's lint finds nothing
# to warn of, where mandoc is installed.
#   manpage.sh PAGE en|pl GAME
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
command -v man >/dev/null 2>&1 || missing "man is not installed"
page=$1 language=$2 game=$3
export MANWIDTH=80
for locale in C.UTF-8 C; do
  warnings=$(LC_ALL=$locale man --warnings -l "$page" 2>&1 >/dev/null) || fail "man failed in $locale"
  [ -z "$warnings" ] || fail "in $locale: $warnings"
done
text=$(LC_ALL=C.UTF-8 man -E UTF-8 -l "$page" 2>/dev/null)
if [ "$language" = pl ]; then
  sections='NAZWA SKŁADNIA OPIS ZASADY WEJŚCIE KOD_WYJŚCIA PLIKI PRZYKŁAD ZOBACZ_TEŻ AUTORZY BŁĘDY'
  words='Stoi przed tobą trzech oprychów.'
else
  sections='NAME SYNOPSIS DESCRIPTION RULES INPUT EXIT_STATUS FILES EXAMPLE SEE_ALSO AUTHORS BUGS'
  words='Three thugs stand before you.'
fi
for section in $sections; do
  section=$(echo "$section" | tr _ ' ')
  printf '%s\n' "$text" | grep -q "^$section\$" || fail "no section $section"
done
# The game's texts as the game writes them, each from the game where it
# writes it: the question, the last line when no thug is ever named; the
# rebuke, the one line that a wrong number adds to that; the end, the last
# line of a game; the medkit, the one line of thug 1 to the end (which
# finds one at the third fight) that is neither a turn's (they hold
# figures) nor the first screen's nor the end; the read error, on standard
# error when the input is a folder.
plays() { printf '%b' "$1" | "$game" >"$tmp/$2" 2>/dev/null || true; }
plays '' none
plays '4\n' wrong
plays '1\n' whole
question=$(tail -n 1 "$tmp/none")
rebuke=$(grep -v -x -F -f "$tmp/none" "$tmp/wrong")
end=$(tail -n 1 "$tmp/whole")
medkit=$(grep -v -x -F -f "$tmp/none" "$tmp/whole" | grep -v '[0-9]' | grep -v -x -F "$end")
read_error=$("$game" </ 2>&1 >/dev/null || true)
for line in "$question" "$rebuke" "$end" "$medkit" "$read_error"; do
  [ -n "$line" ] && [ "$(printf '%s\n' "$line" | wc -l)" -eq 1 ] ||
    fail "the game did not write one line where one was looked for: $line"
done
for words in "$words" "$question" "$end" "$medkit" "$rebuke" "$read_error" 'oprychy-okno' 'SIGPIPE'; do
  printf '%s\n' "$text" | tr -s ' \n' '  ' | grep -q -F -- "$words" || fail "the page does not say: $words"
done
if command -v mandoc >/dev/null 2>&1; then
  mandoc -Tlint -W warning "$page" || fail "mandoc finds fault with the page"
else
  echo "no mandoc here: its lint is not run"
fi
