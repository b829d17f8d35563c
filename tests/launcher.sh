#!/bin/sh
# The Windows zip as a player meets it: unpacked into a folder whose name has
# blanks and Polish letters, its launcher Graj.cmd started from elsewhere
# under wine, the answers piped in.  The whole game is played as the Linux
# game plays it (lines in CR LF), then the window waits for a key: pause's
# words follow the last text on a line of their own.  The game's exit status
# comes through; and so with delayed expansion on, in a folder with ! in
# its name.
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

# The longest game, as the fuzzer's seed of it plays it.
longest=$(cat "$(dirname "$0")/../fuzz/seeds/longest")

pack "$build" ZIP "$tmp/zip"
# The zip unpacked into FOLDER: launcher, its Graj.cmd as wine names it.
unpack() {
  mkdir -p "$1"
  (cd "$1" && cmake -E tar xf "$tmp"/zip/*.zip)
  # The zip's one folder.
  set -- "$1"/oprychy-*/Graj.cmd
  [ -f "$1" ] || fail "no Graj.cmd in the zip's folder"
  launcher=$(winepath -w "$1")
}
# Graj.cmd (LAUNCHER, as wine names it) started by cmd with OPTIONS, in
# WHAT, plays the game ANSWERS as the game does, then waits for a key;
# its status is the game's.  plays LAUNCHER ANSWERS WHAT OPTIONS...
plays() {
  launcher=$1 answers=$2 what=$3
  shift 3
  echo "$answers" | "$native" >"$tmp/native.out" 2>/dev/null && status=0 || status=$?
  # What the game writes, then the line break before pause's words.
  perl -pe 's/\n/\r\n/' "$tmp/native.out" >"$tmp/want"
  printf '\r\n' >>"$tmp/want"
  echo "$answers" | $wine cmd "$@" /c "$launcher" >"$tmp/got" 2>"$tmp/err" && got=0 || got=$?
  size=$(wc -c <"$tmp/want")
  head -c "$size" "$tmp/got" | cmp -s - "$tmp/want" ||
    fail "Graj.cmd $what did not play the game $answers as the game does: $(head -c 300 "$tmp/got")"
  rest=$(tail -c +"$((size + 1))" "$tmp/got")
  [ -n "$rest" ] || fail "Graj.cmd $what does not wait for a key after the game $answers"
  [ "$got" -eq "$status" ] || fail "Graj.cmd $what ends with $got after the game $answers, the game with $status"
  echo "ok: $answers played through Graj.cmd $what, then: $rest"
}

unpack "$tmp/Moje gry/Gra Zażółć"
cd "$tmp"
for answers in '1 2 3 1 2 3 1' "$longest" 'abc'; do
  plays "$launcher" "$answers" "in a folder with blanks and Polish letters"
done
# With delayed expansion on (cmd /v:on, as the registry's DelayedExpansion
# may have it for every cmd), in a folder whose name has ! in it, which
# such a cmd reads as the bounds of a variable: the game all the same.
# (A % in the folder's name is left out: Windows' cmd expands %~dp0 once,
# as it does every parameter, and its value as it is; wine's cmd expands
# that value again and drops a lone %, so wine cannot show the game
# started from such a folder.)
unpack "$tmp/gry!/Gra !nowa!"
plays "$launcher" '1 2 3 1 2 3 1' "with delayed expansion on, in a folder with !" /v:on
