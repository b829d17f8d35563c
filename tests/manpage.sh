#!/bin/sh
# The manual page, in Polish with its letters, renders under man in a UTF-8
# terminal without a single warning, has the sections of a games manual
# page, and quotes the game's texts as the game writes them; mandoc's lint
# finds nothing to warn of, where mandoc is installed.
command -v man >/dev/null 2>&1 || { echo "skipped: man is not installed"; exit 77; }
page=$1
export LC_ALL=C.UTF-8 MANWIDTH=80
warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || { echo "man failed"; exit 1; }
[ -z "$warnings" ] || { printf '%s\n' "$warnings"; exit 1; }
text=$(man -E UTF-8 -l "$page" 2>/dev/null)
for section in NAZWA SKŁADNIA OPIS ZASADY WEJŚCIE "KOD WYJŚCIA" PLIKI PRZYKŁAD "ZOBACZ TEŻ" AUTORZY BŁĘDY; do
  printf '%s\n' "$text" | grep -q "^$section\$" || { echo "no section $section"; exit 1; }
done
for words in 'Stoi przed tobą trzech oprychów.' 'Wpisz numer oprycha aby z nim walczyc.' 'Padles. Koniec gry.' \
  'Znalazles apteczke!' 'Jestes glupi, albo slepy. Nie ma takiego oprycha!' 'oprychy-okno'; do
  printf '%s\n' "$text" | tr -s ' \n' '  ' | grep -q -F "$words" || { echo "the page does not say: $words"; exit 1; }
done
if command -v mandoc >/dev/null 2>&1; then
  mandoc -Tlint -W warning "$page" || { echo "mandoc finds fault with the page"; exit 1; }
else
  echo "no mandoc here: its lint is not run"
fi
