#!/usr/bin/env bash
# The README's play command on a fresh Debian 12, as a newcomer meets it: a
# clean Debian 12 (bookworm) root with nothing but what the README's
# `.ci/install play` puts there (the compiler, CMake and Ninja: no icon renderer,
# no GoogleTest, no Node), this tree's files (as git knows them) in a
# player's home, and there, as that player, the play command as the README
# has it, given a game to play: the game it builds plays it by the rules.
# Run as root (mmdebstrap, chroot, mount), from a clone; the bookworm root
# that dist/make keeps in build-dist/roots (OPRYCHY_ROOTS) is copied, and
# made there first if it is not (some 20 seconds more).  Takes about half
# a minute on two busy cores, most of it apt.  Mounts only in a namespace of
# its own, and leaves nothing behind.
#   bash tests/clean-root.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# (The release scripts' own folder of Debian roots.)
# shellcheck source=../dist/lib.sh
. "$root/dist/lib.sh"
roots=$(roots_folder "$root")
say() { echo "tests/clean-root.sh: $*"; }
fail() {
  say "FAIL $*"
  exit 1
}
[ "$(id -u)" -eq 0 ] || { say "needs root, to make a Debian root and play in it (mmdebstrap, chroot, mount)"; exit 1; }
here=$(dpkg --print-architecture)
start=$SECONDS
# (The time limit stretched on a slow machine, as the other tests take it.)
time_scale=${OPRYCHY_TIME_SCALE:-1}
case $time_scale in *[!0-9]* | 0 | 0*) time_scale=1 ;; esac

# The play command, as the README's developers' section gives it: the first
# command after "Zbuduj i zagraj".
play=$(awk '/^Zbuduj i zagraj/ { found = 1; next }
  found && /^    [^ ]/ { sub(/^    /, ""); print; exit }' "$root/README.md")
[ -n "$play" ] || fail "the README gives no play command after 'Zbuduj i zagraj'"

# The roots are dist/make's: one user of them at a time.
mkdir -p "$roots"
exec 9>"$roots/.lock"
flock -n 9 || fail "dist/make is using $roots: try again when it has ended"
# (Its work folder is where dist/make's are, which dist/make clears.)
work=$(mktemp -d "$roots/.work.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
"$root/dist/debian-root" bookworm "$here" "$roots/bookworm-$here" >"$work/base.log" 2>&1 ||
  fail "no bookworm root: $(tail -n 5 "$work/base.log")"
"$root/dist/debian-root" --from "$roots/bookworm-$here" bookworm "$here" "$work/root" >"$work/copy.log" 2>&1 ||
  fail "the bookworm root could not be copied: $(tail -n 5 "$work/copy.log")"
clean=$work/root

# The player's clone, in their home, theirs.
player=1000:1000 home=/home/gracz
mkdir -p "$clean$home/oprychy"
(cd "$root" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$clean$home/oprychy" ||
  fail "the tree's files could not be copied into the root"
chown -R "$player" "$clean$home"
cp /etc/resolv.conf "$clean/etc/resolv.conf"

# In a mount namespace of its own: the root's /proc, and the devices that
# programs open (/dev/null and its like), the host's.
inside() { # the root, who (a user:group there, or '' for root), the command
  set -euo pipefail
  local clean=$1 who=$2 node
  mount -t proc proc "$clean/proc"
  mount -t tmpfs -o mode=755,nosuid dev "$clean/dev"
  for node in null zero full random urandom tty; do
    touch "$clean/dev/$node"
    mount --bind "/dev/$node" "$clean/dev/$node"
  done
  ln -s /proc/self/fd "$clean/dev/fd"
  ln -s /proc/self/fd/0 "$clean/dev/stdin"
  ln -s /proc/self/fd/1 "$clean/dev/stdout"
  ln -s /proc/self/fd/2 "$clean/dev/stderr"
  shift 2
  chroot ${who:+"--userspec=$who"} "$clean" "$@"
}
in_root() { # who, the command and its words
  unshare --mount --propagation private --fork bash -c "$(declare -f inside); inside \"\$@\"" inside "$clean" "$@"
}

# The README's command, as root (sudo), for the play command alone.
in_root '' sh -c "cd $home/oprychy && .ci/install play" >"$work/install.log" 2>&1 ||
  fail ".ci/install play failed in the root: $(tail -n 10 "$work/install.log")"
installed=$SECONDS
# Nothing more than that: no icon renderer, no GoogleTest, no Node.
for absent in rsvg-convert node /usr/src/googletest; do
  ! in_root '' sh -c "command -v $absent || [ -e $absent ]" >/dev/null 2>&1 ||
    fail "the root has $absent: it is not as clean as a fresh Debian with the compiler, CMake and Ninja"
done

# The play command, typed by the player in their clone, with a game to play:
# always the third thug (strength 5), whose friend comes stronger by the
# second's 3 each time, until he kills.
printf '3\n' >"$work/input"
status=0
in_root "$player" env -i HOME=$home PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
  timeout $((600 * time_scale)) bash -c "cd ~/oprychy && $play" <"$work/input" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || fail "the play command ended with status $status: $(tail -n 10 "$work/out" "$work/err")"
# Each turn's HP and weapon, by the rules: thug 3 of strength 5, then 8, 11,
# 14 and 17, each fought with the weapon of the one before (1, 5, 8, 11,
# 14), each hitting back for his strength at every blow.
want=$'Twoje HP100, twoja bron1\nTwoje HP75, twoja bron5\nTwoje HP59, twoja bron8\nTwoje HP37, twoja bron11\nTwoje HP9, twoja bron14'
got=$(grep '^Twoje HP' "$work/out") || true
[ "$got" = "$want" ] || fail "the game's turns are not the rules' ones: wanted
$want
written:
$got"
[ "$(tail -c 19 "$work/out")" = "Padles. Koniec gry." ] ||
  fail "the game did not end with its last words: $(tail -n 3 "$work/out")"
# What needs the icon renderer stops there, and says why: the whole build,
# and an install, which installs nothing.
as_player() { in_root "$player" env -i HOME=$home PATH=/usr/local/bin:/usr/bin:/bin bash -c "cd ~/oprychy && $1"; }
for step in "cmake --build build" "cmake --install build --prefix ~/prefix"; do
  if as_player "$step" >"$work/step.log" 2>&1; then
    fail "'$step' went on without rsvg-convert: a build without it must be told -DOPRYCHY_PNG_ICONS=OFF"
  fi
  grep -q 'rsvg-convert not found' "$work/step.log" || fail "'$step' failed, but not for the icons: $(tail -n 5 "$work/step.log")"
done
[ -z "$(ls -A "$clean$home/prefix" 2>/dev/null)" ] ||
  fail "the install that stopped for the icons installed: $(cd "$clean$home/prefix" && find . -type f | head -n 5)"
say "ok: in a clean Debian 12 root with only .ci/install play, '$play' builds a game that plays by the rules" \
  "($((installed - start)) s to the root with the compiler, CMake and Ninja, $((SECONDS - installed)) s for the play command and the checks)"
