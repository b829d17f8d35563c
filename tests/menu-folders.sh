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
