#!/bin/sh
# A manual page of the game, English or Polish (with its letters): it renders
# under man without a single warning, in a UTF-8 terminal and in the C
# locale (where the Polish letters stand as plain ones), has the sections of
# a games manual page in its language, and quotes the game's texts as the
# game writes them; mandoc's lint finds nothing to warn of, where mandoc is
# installed.
#   manpage.sh PAGE en|pl
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
command -v man >/dev/null 2>&1 || missing "man is not installed"
page=$1 language=$2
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
for words in "$words" 'Wpisz numer oprycha aby z nim walczyc.' 'Padles. Koniec gry.' \
  'Znalazles apteczke!' 'Jestes glupi, albo slepy. Nie ma takiego oprycha!' \
  'oprychy: nie mozna czytac standardowego wejscia.' 'oprychy-okno' 'SIGPIPE'; do
  printf '%s\n' "$text" | tr -s ' \n' '  ' | grep -q -F "$words" || fail "the page does not say: $words"
done
if command -v mandoc >/dev/null 2>&1; then
  mandoc -Tlint -W warning "$page" || fail "mandoc finds fault with the page"
else
  echo "no mandoc here: its lint is not run"
fi
