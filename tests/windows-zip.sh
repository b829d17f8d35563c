#!/bin/sh
# The Windows zip as a player unpacks it: one folder, oprychy-VERSION (so
# that "Extract all" into Downloads scatters nothing), and in it oprychy.exe
# with an icon and the version of this release, Graj.cmd to double-click,
# which names its window, and for reading CZYTAJ.txt and PRAWA.txt as
# Notepad shows them, in Polish, in UTF-8 marked at the start and CR LF.
# CZYTAJ.txt is for players: how to start, how to play, the rules, how to
# end the input; nothing for developers.
#   windows-zip.sh WINDOWS_BUILD VERSION
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
build=$(cd "$1" && pwd) version=$2 source=$(cd "$(dirname "$0")/.." && pwd)

pack "$build" ZIP "$tmp/zip"
in_name_order "$tmp"/zip/*.zip "the zip"
# The same bytes in any time zone and under any umask (a zip keeps local
# times), for one time of the sources.
for zone in UTC Pacific/Kiritimati; do
  (umask 002 && export TZ="$zone" SOURCE_DATE_EPOCH=1700000000 && pack "$build" ZIP "$tmp/zip-$zone")
done
cmp "$tmp"/zip-UTC/*.zip "$tmp"/zip-Pacific/Kiritimati/*.zip ||
  fail "the zip packed in another time zone is not the same bytes"
mkdir "$tmp/unpacked"
(cd "$tmp/unpacked" && cmake -E tar xf "$tmp"/zip/*.zip)
cd "$tmp/unpacked"
[ "$(LC_ALL=C ls -A | tr '\n' ' ')" = "oprychy-$version " ] || fail "the zip holds at its top $(ls -A | tr '\n' ' ')"
cd "oprychy-$version"
[ "$(LC_ALL=C ls -A | tr '\n' ' ')" = "CZYTAJ.txt Graj.cmd PRAWA.txt oprychy.exe " ] ||
  fail "the zip's folder holds $(ls -A | tr '\n' ' ')"
grep -qi '^title ' Graj.cmd || fail "Graj.cmd gives its window no title"

resources=$(wrestool -l oprychy.exe)
printf '%s\n' "$resources" | grep -q 'type=group_icon' || fail "oprychy.exe has no icon: $resources"
printf '%s\n' "$resources" | grep -q 'type=version' || fail "oprychy.exe has no version: $resources"
# The version's strings are UTF-16: every other byte is zero.
strings=$(wrestool -x --raw --type=version oprychy.exe | tr -d '\000')
for field in "FileVersion$version" "ProductVersion$version" "OriginalFilenameoprychy.exe"; do
  printf '%s' "$strings" | grep -q "$field" || fail "the version of oprychy.exe does not say $field"
done

for text in CZYTAJ.txt PRAWA.txt; do
  [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' \n')" = efbbbf ] || fail "$text is not marked as UTF-8"
  tail -c +4 "$text" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || fail "$text is not UTF-8"
  [ "$(tr -cd '\n' <"$text" | wc -c)" -gt 0 ] || fail "$text has no lines"
  [ "$(tr -cd '\n' <"$text" | wc -c)" = "$(grep -c "$(printf '\r')\$" "$text")" ] || fail "$text has lines not ending in CR LF"
done
for words in Graj.cmd 'Ctrl-Z' 'Enter' 'HP' 'apteczk' 'Zasady' 'ą' 'ę' 'ł' 'ó' 'ś' 'ż'; do
  grep -q -- "$words" CZYTAJ.txt || fail "CZYTAJ.txt does not speak of $words"
done
for words in cmake git ctest '](' '.png' 'man ' '```' '## '; do
  ! grep -q -F -- "$words" CZYTAJ.txt || fail "CZYTAJ.txt is not for players: it has $words"
done
# The copyright in the players' words: Polish, and nothing of Linux.
for words in 'Prawa autorskie' 'Licencji' 'zastrzeżone'; do
  grep -q -- "$words" PRAWA.txt || fail "PRAWA.txt does not say $words"
done
for words in share/ metainfo Linux licence rights; do
  ! grep -q -F -- "$words" PRAWA.txt || fail "PRAWA.txt speaks of $words"
done
# The years of COPYRIGHT, here and in oprychy.exe.
years=$(sed -n 's/^Copyright \([-0-9, ]*[0-9]\).*/\1/p' "$source/COPYRIGHT")
[ -n "$years" ] || fail "COPYRIGHT says no year"
grep -q -F "Prawa autorskie $years: " PRAWA.txt || fail "PRAWA.txt does not say the years of COPYRIGHT, $years"
printf '%s' "$strings" | grep -q -F "LegalCopyrightCopyright $years the authors" ||
  fail "oprychy.exe does not say the years of COPYRIGHT, $years"
# (and, as COPYRIGHT, it grants nothing: the licence is the owner's to choose)
! grep -q -i 'wolno' PRAWA.txt || fail "PRAWA.txt grants what COPYRIGHT does not: $(grep -i 'wolno' PRAWA.txt)"
echo "ok: the zip for players, oprychy.exe $version with its icon"
