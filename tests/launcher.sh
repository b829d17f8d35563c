#!/bin/sh
# The Windows zip as a player meets it: unpacked into a folder whose name has
# blanks and Polish letters, its launcher Graj.cmd started from elsewhere
# under wine, the answers piped in.  The whole game is played as the Linux
# game plays it (lines in CR LF), then the window waits for a key: pause's
# words follow the last text on a line of their own.  The game's exit status
# comes through.
#   launcher.sh WINDOWS_BUILD NATIVE_GAME   (WINEPREFIX set)
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
build=$(cd "$1" && pwd) native=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
export WINEDEBUG=-all LANG=C.UTF-8
# wine finds the server of its prefix under TMPDIR: the one that every
# other user of this prefix has started or will talk to.
export TMPDIR="$OPRYCHY_SHARED_TMPDIR"
# Without a random address space layout, wine never fails to start.
wine=wine
! command -v setarch >/dev/null || wine="setarch -R wine"

pack "$build" ZIP "$tmp/zip"
folder="$tmp/Moje gry/Gra Zażółć"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$tmp"/zip/*.zip)
# The zip's one folder.
set -- "$folder"/oprychy-*/Graj.cmd
[ -f "$1" ] || fail "no Graj.cmd in the zip's folder"
launcher=$(winepath -w "$1")

cd "$tmp"
for answers in '1 2 3 1 2 3 1' '2 2 1 1 3 1 1 1 1 3 3 3 2 1' 'abc'; do
  echo "$answers" | "$native" >"$tmp/native.out" 2>/dev/null && status=0 || status=$?
  # What the game writes, then the line break before pause's words.
  perl -pe 's/\n/\r\n/' "$tmp/native.out" >"$tmp/want"
  printf '\r\n' >>"$tmp/want"
  echo "$answers" | $wine cmd /c "$launcher" >"$tmp/got" 2>"$tmp/err" && got=0 || got=$?
  size=$(wc -c <"$tmp/want")
  head -c "$size" "$tmp/got" | cmp -s - "$tmp/want" || fail "Graj.cmd did not play the game $answers as the game does"
  rest=$(tail -c +"$((size + 1))" "$tmp/got")
  [ -n "$rest" ] || fail "Graj.cmd does not wait for a key after the game $answers"
  [ "$got" -eq "$status" ] || fail "Graj.cmd ends with $got after the game $answers, the game with $status"
  echo "ok: $answers played through Graj.cmd, then: $rest"
done
