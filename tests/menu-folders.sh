#!/bin/sh
# The tarball unpacked, and the game installed by cmake --install --prefix,
# into folders whose names the shell, sed and the desktop entries each take
# for more than letters: a blank, &, %, ", $, `, \, Polish letters (and
# letters alone, which the install's entry writes bare).  The tarball's
# dodaj-do-menu, and the install itself, write a menu entry that
# desktop-file-validate passes (where it is installed) and that gio
# launches with the launcher's full path as one argument, byte for byte
# (through env where the path has a %, which GLib cannot start directly).
# (gio is given a terminal of the test's own, which notes what it was
# asked to run instead of running it.)
#   menu-folders.sh BUILD
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
build=$(cd "$1" && pwd)
under_its_prefix "$build"
command -v gio >/dev/null || missing "no gio here (Debian: libglib2.0-bin)"

# The terminals that GLib looks for, each noting its command, one word a line.
mkdir "$tmp/terminal"
cat >"$tmp/terminal/terminal" <<'TERMINAL'
#!/bin/sh
case ${1-} in -e | -x | --) shift ;; esac
printf '%s\n' "$@" >"$OPRYCHY_LAUNCHED"
TERMINAL
chmod +x "$tmp/terminal/terminal"
for name in xdg-terminal-exec kgx gnome-terminal mate-terminal xfce4-terminal tilix konsole nxterm color-xterm rxvt \
  dtterm xterm x-terminal-emulator; do
  ln -s terminal "$tmp/terminal/$name"
done

# The menu entry DESKTOP, of the game under TOP, started by gio with its
# data under DATA: the launcher there, by its full path, as one argument.
launches() { # DESKTOP TOP DATA WHAT
  desktop=$1 where=$4
  if command -v desktop-file-validate >/dev/null; then
    complaints=$(desktop-file-validate "$desktop" 2>&1) || fail "$where: desktop-file-validate: $complaints"
    [ -z "$complaints" ] || fail "$where: desktop-file-validate: $complaints"
  fi
  launcher=$(cd "$2" && pwd)/$(sed -n 's|^OPRYCHY_INSTALL_GAMESDIR:[A-Z]*=||p' "$build/CMakeCache.txt")/oprychy-okno
  [ -x "$launcher" ] || fail "$where: no launcher at $launcher"
  rm -f "$tmp/launched"
  OPRYCHY_LAUNCHED=$tmp/launched PATH="$tmp/terminal:$PATH" XDG_DATA_HOME=$3 gio launch "$desktop" >/dev/null 2>&1 ||
    fail "$where: gio cannot launch $(grep '^Exec=' "$desktop")"
  for _ in $(seq $((100 * time_scale))); do # (gio leaves the terminal to start on its own)
    [ -s "$tmp/launched" ] && break
    sleep 0.1
  done
  [ -s "$tmp/launched" ] || fail "$where: gio started no terminal for $(grep '^Exec=' "$desktop")"
  # (the launcher alone, or through env where its path has a %)
  [ "$(sed '1{/^\/usr\/bin\/env$/d}' "$tmp/launched")" = "$launcher" ] ||
    fail "$where: gio runs [$(paste -sd '|' "$tmp/launched")], not [$launcher], from $(grep '^Exec=' "$desktop")"
}

pack "$build" TGZ "$tmp/tgz"
set -- "$tmp"/tgz/*.tar.gz
tarball=$1
n=0
for folder in gry Zażółć 'Moje gry' 'gry & zabawy' 'gry 100%' 'gry "nowe"' 'gry $HOME' 'gry `date`' 'gry\n\\stare' \
  'Zażółć gęślą jaźń' "gry 'cudze'"; do
  n=$((n + 1))
  top=$tmp/$n/$folder
  mkdir -p "$top"
  (cd "$top" && tar -xzf "$tarball" --strip-components=1) # (tar -C would unquote the \ in the name)
  data=$tmp/$n/data
  XDG_DATA_HOME=$data "$top/share/oprychy/dodaj-do-menu" >/dev/null || fail "$folder: dodaj-do-menu failed"
  set -- "$data"/applications/*.desktop
  launches "$1" "$top" "$data" "$folder, the tarball"
  prefix=$tmp/$n/prefix/$folder
  # (CMake itself takes a backslash in a prefix for a separator of folders.)
  case $folder in *\\*)
    printf 'ok: %s (the tarball; no prefix of CMake'"'"'s has a backslash)\n' "$folder"
    continue
    ;;
  esac
  cmake --install "$build" --prefix "$prefix" >/dev/null || fail "$folder: cmake --install --prefix failed"
  set -- "$prefix"/share/applications/*.desktop
  launches "$1" "$prefix" "$prefix/share" "$folder, cmake --install --prefix"
  printf 'ok: %s\n' "$folder"
done

# A folder whose name ends in a newline, with a folder of the name without
# it beside it, holding a program called oprychy that is not the game: the
# launcher, kept with the game in such a folder, starts the game beside it
# (by its path, through a link, by sh from that folder), and dodaj-do-menu
# of a tarball unpacked into such a folder says that the menu cannot hold
# its name, rather than put the game of the other folder into the menu.
nl='
'
mkdir -p "$tmp/nl/gry$nl" "$tmp/nl/gry" "$tmp/nl/oprychy$nl" "$tmp/nl/oprychy"
for top in "$tmp/nl/gry$nl" "$tmp/nl/gry"; do
  (cd "$top" && tar -xzf "$tarball" --strip-components=1)
done
gamesdir=$(sed -n 's|^OPRYCHY_INSTALL_GAMESDIR:[A-Z]*=||p' "$build/CMakeCache.txt")
printf '#!/bin/sh\necho "not the game"\n' >"$tmp/nl/impostor"
chmod +x "$tmp/nl/impostor"
cp "$tmp/nl/impostor" "$tmp/nl/gry/$gamesdir/oprychy"
cp "$tmp/nl/impostor" "$tmp/nl/oprychy/oprychy"
cp "$tmp/nl/gry$nl/$gamesdir/oprychy" "$tmp/nl/gry$nl/$gamesdir/oprychy-okno" "$tmp/nl/oprychy$nl/"
ln -s "$tmp/nl/oprychy$nl/oprychy-okno" "$tmp/nl/graj"
printf '1 2 3 1 2 3 1\n' | "$tmp/nl/oprychy$nl/oprychy" >"$tmp/nl/want" || true
for way in path link sh; do
  case $way in
  path) printf '1 2 3 1 2 3 1\n' | "$tmp/nl/oprychy$nl/oprychy-okno" >"$tmp/nl/got" 2>&1 || true ;;
  link) printf '1 2 3 1 2 3 1\n' | "$tmp/nl/graj" >"$tmp/nl/got" 2>&1 || true ;;
  sh) (cd "$tmp/nl/oprychy$nl" && printf '1 2 3 1 2 3 1\n' | sh oprychy-okno >"$tmp/nl/got" 2>&1) || true ;;
  esac
  head -c "$(wc -c <"$tmp/nl/want")" "$tmp/nl/got" | cmp -s - "$tmp/nl/want" ||
    fail "oprychy-okno in a folder whose name ends in a newline, by its $way, does not start the game beside it: $(head -c 200 "$tmp/nl/got")"
  echo "ok: oprychy-okno in a folder whose name ends in a newline, by its $way, starts the game beside it"
done
status=0
XDG_DATA_HOME=$tmp/nl/data "$tmp/nl/gry$nl/share/oprychy/dodaj-do-menu" >"$tmp/nl/said" 2>&1 || status=$?
[ "$status" -ne 0 ] && grep -q 'znak nowego wiersza' "$tmp/nl/said" && [ ! -e "$tmp/nl/data/applications" ] ||
  fail "dodaj-do-menu in a folder whose name ends in a newline: status $status, no refusal: $(cat "$tmp/nl/said")"
echo "ok: dodaj-do-menu in a folder whose name ends in a newline: says the menu cannot hold it, writes nothing"

# XDG_DATA_HOME relative, as the XDG Base Directory rules say to
# ignore: the entry goes where the menu reads it, ~/.local/share, and
# nothing under the current folder.
set -- "$tmp"/*/"Moje gry"
top=$1
mkdir -p "$tmp/xdg/home" "$tmp/xdg/here"
(cd "$tmp/xdg/here" && HOME=$tmp/xdg/home XDG_DATA_HOME=data "$top/share/oprychy/dodaj-do-menu") >"$tmp/xdg/said" ||
  fail "dodaj-do-menu with a relative XDG_DATA_HOME failed: $(cat "$tmp/xdg/said")"
set -- "$tmp"/xdg/home/.local/share/applications/*.desktop
[ -f "$1" ] || fail "dodaj-do-menu with a relative XDG_DATA_HOME put no entry into ~/.local/share/applications"
entry=$1
[ -z "$(ls -A "$tmp/xdg/here")" ] || fail "dodaj-do-menu with a relative XDG_DATA_HOME wrote into the current folder: $(ls -A "$tmp/xdg/here")"
grep -qF "$entry" "$tmp/xdg/said" || fail "dodaj-do-menu does not name the entry it wrote, $entry: $(cat "$tmp/xdg/said")"
launches "$entry" "$top" "$tmp/xdg/home/.local/share" "a relative XDG_DATA_HOME"
echo "ok: a relative XDG_DATA_HOME: the entry in ~/.local/share"

# The new entry cannot be written (awk fails): dodaj-do-menu fails, the
# entry already there stays as it was, and nothing else is left beside it.
mkdir "$tmp/xdg/bin"
printf '#!/bin/sh\necho "awk: no room" >&2\nexit 2\n' >"$tmp/xdg/bin/awk"
chmod +x "$tmp/xdg/bin/awk"
cp "$entry" "$tmp/xdg/before"
status=0
HOME=$tmp/xdg/home PATH="$tmp/xdg/bin:$PATH" "$top/share/oprychy/dodaj-do-menu" >/dev/null 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "dodaj-do-menu said it put the game into the menu when its entry could not be written"
cmp -s "$entry" "$tmp/xdg/before" || fail "dodaj-do-menu that could not write the new entry changed the one already there"
[ "$(ls -A "$(dirname "$entry")")" = "$(basename "$entry")" ] ||
  fail "dodaj-do-menu that failed left beside the entry: $(ls -A "$(dirname "$entry")")"
echo "ok: the new entry cannot be written: the one already there stays as it was"
