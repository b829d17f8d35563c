#!/usr/bin/env bash
# dist/make as root, when things go wrong as they do for a packager: a
# folder that holds someone's files, Ctrl-C while the games are built in the
# Debian root, a check that fails.  Nothing that dist/make did not make may
# go, nothing may stay mounted or running, and a failed release has no
# SHA256SUMS.  And two builds of one commit, in two folders, are the same
# bytes, and so is the page as the README builds it.  Run as root, after a
# dist/make that made the Debian roots (.ci/run does so); takes a few
# minutes.
#   bash tests/dist.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib.sh
. "$root/tests/lib.sh"
# (The release scripts' own reading of the version.)
NAME=tests/dist.sh USAGE="bash tests/dist.sh"
# shellcheck source=../dist/lib.sh
. "$root/dist/lib.sh"
roots=$(roots_folder "$root")
# What is mounted anywhere below a folder, as the kernel lists it.
mounted_below() {
  local target
  while read -r _ _ _ _ target _; do
    target=$(printf '%b' "$target")
    case $target in "$1"/*) echo "$target" ;; esac
  done </proc/self/mountinfo
}

# The maker's locale, for a maker who has LC_ALL=pl_PL.UTF-8 (where names
# sort by their letters first, not byte by byte), made here in a folder of
# the test's own, whatever this machine has made.
mkdir "$tmp/locale"
if localedef -i pl_PL -f UTF-8 "$tmp/locale/pl_PL.UTF-8" >"$tmp/locale.log" 2>&1 &&
  [ "$(printf 'a_b\na-c\n' | LOCPATH=$tmp/locale LC_ALL=pl_PL.UTF-8 sort | head -n 1)" = a_b ]; then
  polish=(env "LOCPATH=$tmp/locale" LC_ALL=pl_PL.UTF-8)
else
  bad "no pl_PL.UTF-8 locale can be made here (Debian: locales): $(tail -n 3 "$tmp/locale.log")"
  polish=(env)
fi

# --- A folder with someone's files in it, the checkout itself, an earlier
# release that someone has put a file into, a link to an earlier release
# (written with and without the slash that tab completion adds), and a
# folder named as . or ..: each refused at once, and each kept as it was.
# And "earlier releases" planted by someone who could write FOLDER, or who
# made it first in a shared folder (sticky, as /tmp), whose marks name
# what lies outside them: ../victim, or x/ and x, with x a link to a
# folder outside.  Each refused at once, and nothing outside touched.
mkdir "$tmp/someone"
echo "lista zakupów" >"$tmp/someone/lista.txt"
mkdir "$tmp/earlier"
echo SHA256SUMS >"$tmp/earlier/.oprychy-release"
touch "$tmp/earlier/SHA256SUMS" "$tmp/earlier/notatki.txt"
mkdir "$tmp/released"
echo SHA256SUMS >"$tmp/released/.oprychy-release"
touch "$tmp/released/SHA256SUMS"
ln -s released "$tmp/link"
nobody=65534
mkdir -m 1777 "$tmp/shared"
mkdir -p "$tmp/shared/victim/lista" "$tmp/outside/zdjęcia"
echo "lista zakupów" >"$tmp/shared/victim/lista/sklep.txt"
echo "wakacje" >"$tmp/outside/zdjęcia/morze.txt"
planted() { # FOLDER MARK-OWNER: an earlier release's look, its mark (of MARK-OWNER) naming ../victim, x/ and x, with x a link to a folder outside
  mkdir -p "$1"
  printf '%s\n' .oprychy-release SHA256SUMS ../victim x/ x >"$1/.oprychy-release"
  touch "$1/SHA256SUMS"
  ln -s "$tmp/outside" "$1/x"
  chown -h "$2" "$1/.oprychy-release" "$1/SHA256SUMS" "$1/x"
}
planted "$tmp/shared/made-first" "$nobody" && chown "$nobody" "$tmp/shared/made-first"
planted "$tmp/shared/open" "$nobody" && chmod 1777 "$tmp/shared/open"
planted "$tmp/shared/roots-mark" 0
# (And a new FOLDER in a folder that anyone may write, and that is not
# sticky: there anyone could put another folder in its place; also where
# the folders between are not there yet, which are then not made.  And
# one below a link that someone else has put into the shared folder,
# leading where nothing is yet: root makes nothing there.)
mkdir -m 0777 "$tmp/open-above"
ln -s "$tmp/planted-target" "$tmp/shared/planted-link"
chown -h "$nobody" "$tmp/shared/planted-link"
looks() { (cd "$1" 2>/dev/null && find . -maxdepth 2 | sort | sha256sum) || echo "not there"; }
outside() {
  find "$tmp/shared/victim" "$tmp/outside" "$tmp/open-above" -printf '%p %s %u %m\n' | LC_ALL=C sort | sha256sum
  [ ! -e "$tmp/planted-target" ] || echo "$tmp/planted-target made"
}
untouched=$(outside)
for folder in "$tmp/someone" "$root" "$tmp/earlier" "$tmp/link" "$tmp/link/" "$tmp/released/." \
  "$tmp/released/.." "$tmp/released/./" "$tmp/shared/made-first" "$tmp/shared/open" "$tmp/shared/roots-mark" \
  "$tmp/open-above/wydanie" "$tmp/open-above/gry/nowe/wydanie" "$tmp/shared/planted-link/a/wydanie"; do
  before=$(looks "$folder")
  # (--no-tests: a folder that is not refused at once costs the packaging
  # alone, and never makes a release there.)
  if "$root/dist/make" --no-tests "$folder" >"$tmp/refused.log" 2>&1; then
    bad "dist/make $folder: made a release there"
  elif ! grep -q "not touched" "$tmp/refused.log"; then
    bad "dist/make $folder: failed without saying the folder is not touched: $(tail -n 3 "$tmp/refused.log")"
  elif grep -q "oprychy .* from" "$tmp/refused.log"; then
    bad "dist/make $folder: refused only after it had begun the release: $(grep "not touched" "$tmp/refused.log")"
  elif [ "$before" != "$(looks "$folder")" ]; then
    bad "dist/make $folder: the folder changed"
  elif [ "$untouched" != "$(outside)" ]; then
    bad "dist/make $folder: what lies outside it changed"
  else
    ok "dist/make $folder: refused, and the folder is as it was: $(sed -n 's/^dist\/make: \(.*\): not touched.*/\1/p' "$tmp/refused.log")"
  fi
done
# (A worktree's .git is a file.)
[ -e "$root/.git" ] || bad "the checkout has lost its .git"

# --- A version in the working tree that the last commit has not (a
# release's heading written and not committed): the release would be of
# the commit under the other's name, so it is refused before anything.
git clone -q "$root" "$tmp/uncommitted"
sed -i 's/^\(project(oprychy VERSION \)[0-9.]*/\19.9.9/' "$tmp/uncommitted/CMakeLists.txt"
if "$tmp/uncommitted/dist/make" --no-tests "$tmp/uncommitted-release" >"$tmp/uncommitted.log" 2>&1; then
  bad "dist/make with an uncommitted version: made a release"
elif ! grep -q "commit first" "$tmp/uncommitted.log" || [ -e "$tmp/uncommitted-release" ]; then
  bad "dist/make with an uncommitted version: not refused at once: $(tail -n 3 "$tmp/uncommitted.log")"
else
  ok "dist/make with an uncommitted version: refused, nothing made"
fi

# --- The release put in place, as dist/make ends once every check has
# passed (dist/lib.sh's put_release, here on small releases of the test's
# own): an earlier release gives way, and only its files go; the sums are
# in the order of the names byte by byte, whatever the maker's locale.
# And where FOLDER was new when the release began but has been made since,
# by someone else (in a shared folder), as an earlier release whose mark
# names what lies outside it, or as a link to a folder outside: refused,
# nothing outside touched, and the release kept beside it with no
# SHA256SUMS.
release_of() { # FOLDER NAME...: a new release's folder beside FOLDER, holding files NAME...
  local made name
  made=$(mktemp -d "$(dirname "$1")/.$(basename "$1").new.XXXXXX")
  chmod 755 "$made"
  for name in "${@:2}"; do echo "$name" >"$made/$name"; done
  echo "$made"
}
put=$tmp/put/wydanie
mkdir -p "$tmp/put"
first=$(release_of "$put" oprychy_1.0.0_amd64.deb oprychy-1.0.0.tar.gz)
second=$(release_of "$put" oprychy-1.0.0-web.zip oprychy_1.0.0_amd64.deb oprychy-debuginfo-1.0.0-1.x86_64.rpm)
if ! said=$("${polish[@]}" bash -c '. "$1" && put_release "$2" "$3" 0' put "$root/dist/lib.sh" "$first" "$put"); then
  bad "a release put into a new folder: $said"
elif ! said=$("${polish[@]}" bash -c '. "$1" && put_release "$2" "$3" 0' put "$root/dist/lib.sh" "$second" "$put"); then
  bad "a release put in place of an earlier one: $said"
else
  (cd "$put" && LC_ALL=C ls -A) >"$tmp/put.list"
  (cd "$put" && printf '%s\n' oprychy-1.0.0-web.zip oprychy-debuginfo-1.0.0-1.x86_64.rpm oprychy_1.0.0_amd64.deb |
    xargs -d '\n' sha256sum --) >"$tmp/put.sums"
  if [ "$(paste -sd ' ' "$tmp/put.list")" != ".oprychy-release SHA256SUMS oprychy-1.0.0-web.zip oprychy-debuginfo-1.0.0-1.x86_64.rpm oprychy_1.0.0_amd64.deb" ]; then
    bad "a release put in place of an earlier one: the folder holds $(paste -sd ' ' "$tmp/put.list")"
  elif ! cmp -s "$tmp/put.sums" "$put/SHA256SUMS"; then
    bad "a release put in place under LC_ALL=pl_PL.UTF-8: SHA256SUMS not in the order of the names byte by byte: $(diff "$tmp/put.sums" "$put/SHA256SUMS" | head -n 5)"
  else
    ok "a release put in place of an earlier one: only the earlier one's files go; under LC_ALL=pl_PL.UTF-8 its sums in the order of the names byte by byte"
  fi
fi
for case in made-first link; do
  made=$(release_of "$tmp/shared/$case-since" oprychy-1.0.0.tar.gz)
  case $case in
  made-first) planted "$tmp/shared/$case-since" "$nobody" && chown "$nobody" "$tmp/shared/$case-since" ;;
  link) ln -s "$tmp/outside" "$tmp/shared/$case-since" ;;
  esac
  status=0
  said=$(bash -c '. "$1" && put_release "$2" "$3" 0' put "$root/dist/lib.sh" "$made" "$tmp/shared/$case-since" 2>&1) || status=$?
  if [ "$status" -eq 0 ]; then
    bad "a release put where someone has since made $case: put there"
  elif [[ $said != "$tmp/shared/$case-since"* ]]; then
    bad "a release put where someone has since made $case: not refused for what the folder is: $said"
  elif [ "$untouched" != "$(outside)" ]; then
    bad "a release put where someone has since made $case: what lies outside it changed ($said)"
  elif [ ! -f "$made/oprychy-1.0.0.tar.gz" ] || [ -e "$made/SHA256SUMS" ]; then
    bad "a release put where someone has since made $case: the release is not kept as it was, with no SHA256SUMS: $(ls -A "$made")"
  else
    ok "a release put where someone has since made $case: refused ($said), nothing outside touched"
  fi
done

# --- An mmdebstrap too old to keep the packages a root is made of (Debian
# 11's 0.7): dist/debian-root says what it needs, and makes nothing.
mkdir "$tmp/old-mmdebstrap"
printf '#!/bin/sh\necho "mmdebstrap 0.7.5"\n' >"$tmp/old-mmdebstrap/mmdebstrap"
chmod +x "$tmp/old-mmdebstrap/mmdebstrap"
status=0
PATH="$tmp/old-mmdebstrap:$PATH" "$root/dist/debian-root" bookworm "$(dpkg --print-architecture)" "$tmp/too-old" \
  >"$tmp/too-old.log" 2>&1 || status=$?
if [ "$status" -eq 1 ] && grep -q "needs mmdebstrap 1.0 or later.*not mmdebstrap 0.7.5" "$tmp/too-old.log" &&
  [ ! -e "$tmp/too-old" ] && [ ! -e "$tmp/too-old.new" ]; then
  ok "dist/debian-root with mmdebstrap 0.7.5: says it needs 1.0, makes nothing"
else
  bad "dist/debian-root with mmdebstrap 0.7.5: status $status, $(head -c 300 "$tmp/too-old.log")"
fi

# --- Stopped while the Linux games are built in the Debian root: by Ctrl-C
# (INT to its whole group, as a terminal sends it), by TERM and by HUP to
# dist/make's own process alone (as kill, a supervisor or a closed
# terminal sends them).  Each time the whole release stops (status 130),
# nothing stays mounted, no process of it goes on, its work folder and its
# mount point in the build root go, no release is put in place, and
# nothing of it is left beside the folder.
# (In a group of its own, with INT, TERM and HUP as a terminal leaves them:
# a job that a script starts in the background has INT ignored, and one
# started under nohup HUP, and an ignored signal stays ignored in a shell
# script, whatever its traps say.)
in_build_root() { # the games' build in the Debian root has begun: cmake writes its log
  local log
  for log in "$roots"/.work.*/release-*.log; do
    [ -s "$log" ] && return 0
  done
  return 1
}
stopped() { # signal, whom (group or process), what it stands for
  local signal=$1 whom=$2 what=$3 log=$tmp/stopped-$1.log folder=$tmp/stopped-$1 make status problems kept build_root
  setsid env --default-signal=INT,TERM,HUP "$root/dist/make" --no-tests "$folder" >"$log" 2>&1 &
  make=$!
  for _ in $(seq 600); do
    grep -q "building the Linux games" "$log" && break
    kill -0 "$make" 2>/dev/null || break
    sleep 1
  done
  if ! grep -q "building the Linux games" "$log"; then
    kill -KILL -- -"$make" 2>/dev/null || true
    bad "$what: dist/make never came to the build in the root: $(tail -n 5 "$log")"
    return
  fi
  # Until the games' build in the root is under way, for five minutes at
  # most.
  for _ in $(seq 3000); do
    in_build_root && break
    kill -0 "$make" 2>/dev/null || break
    sleep 0.1
  done
  in_build_root || bad "$what: the games' build in the root never began"
  if [ "$whom" = group ]; then
    kill -s "$signal" -- -"$make" || true
  else
    kill -s "$signal" "$make" || true
  fi
  status=0
  wait "$make" || status=$?
  problems=()
  [ "$status" -eq 130 ] || problems+=("status $status")
  left=$(mounted_below "$roots")
  [ -z "$left" ] || problems+=("still mounted: $left")
  running=$(pgrep -af "$roots" || true)
  [ -z "$running" ] || problems+=("still running: $running")
  works=$(find "$roots" -maxdepth 1 -name '.work.*')
  [ -z "$works" ] || problems+=("work folders left: $works")
  [ ! -e "$folder" ] || problems+=("a release was put in place")
  kept=$(find "$tmp" -maxdepth 1 -name ".stopped-$signal.new.*")
  [ -z "$kept" ] || problems+=("left beside the folder: $kept")
  for build_root in "$roots"/*-build; do
    [ ! -e "$build_root$roots" ] || problems+=("a mount point left in the build root: $build_root$roots")
  done
  grep -q "stopped: no release" "$log" || problems+=("it did not say it stopped")
  if [ ${#problems[@]} -eq 0 ]; then
    ok "$what during the build in the root: stopped, nothing mounted, nothing running, nothing left"
  else
    bad "$what during the build in the root: ${problems[*]}"
  fi
}
stopped INT group "Ctrl-C"
stopped TERM process "TERM to dist/make"
stopped HUP process "HUP to dist/make"

# --- Stopped while a Debian root is being made (as dist/make's own Ctrl-C
# reaches dist/debian-root): the half-made root goes, with its log, and
# nothing of it stays mounted or running.
making=$tmp/roots/bookworm-$(dpkg --print-architecture)
mkdir -p "$tmp/roots"
setsid env --default-signal=TERM "$root/dist/debian-root" bookworm "$(dpkg --print-architecture)" "$making" >"$tmp/root-stopped.log" 2>&1 &
maker=$!
for _ in $(seq 1200); do # (until mmdebstrap has begun to unpack the root, for two minutes at most)
  [ -f "$making.new/etc/debian_version" ] && break
  kill -0 "$maker" 2>/dev/null || break
  sleep 0.1
done
if [ ! -f "$making.new/etc/debian_version" ]; then
  kill -KILL -- -"$maker" 2>/dev/null || true
  bad "dist/debian-root never began a root to stop: $(tail -n 5 "$tmp/root-stopped.log")"
else
  kill -TERM -- -"$maker" || true
  status=0
  wait "$maker" || status=$?
  problems=()
  [ "$status" -eq 130 ] || problems+=("status $status")
  left=$(ls -A "$tmp/roots")
  [ -z "$left" ] || problems+=("left in the roots' folder: $left")
  [ -z "$(mounted_below "$tmp/roots")" ] || problems+=("still mounted: $(mounted_below "$tmp/roots")")
  running=$(pgrep -af "$making" || true)
  [ -z "$running" ] || problems+=("still running: $running")
  if [ ${#problems[@]} -eq 0 ]; then
    ok "dist/debian-root stopped while it made a root: nothing of it left"
  else
    bad "dist/debian-root stopped while it made a root: ${problems[*]} ($(tail -n 3 "$tmp/root-stopped.log"))"
  fi
fi

# --- A check that fails (lintian finds an error): dist/make says which,
# ends with status 1, puts nothing in place, and what it made has no
# SHA256SUMS; with --immediate, it stops there.  (It is also the second
# build below, so it runs as another maker would run it: in another time
# zone, under another umask, in LC_ALL=pl_PL.UTF-8, with a git config that
# gives git archive the maker's umask (tar.umask = user, as many have it)
# and CR LF line ends (core.autocrlf = true).)
mkdir "$tmp/bin"
printf '#!/bin/sh\necho "E: oprychy: an error planted by the test"\nexit 1\n' >"$tmp/bin/lintian"
chmod +x "$tmp/bin/lintian"
printf '[tar]\n\tumask = user\n[core]\n\tautocrlf = true\n[safe]\n\tdirectory = *\n' >"$tmp/gitconfig"
status=0
(umask 002 && TZ=Pacific/Kiritimati PATH="$tmp/bin:$PATH" GIT_CONFIG_GLOBAL=$tmp/gitconfig \
  "${polish[@]}" "$root/dist/make" --no-tests --immediate "$tmp/failed") >"$tmp/failed.log" 2>&1 || status=$?
made=$(find "$tmp" -maxdepth 1 -name '.failed.new.*')
problems=()
[ "$status" -eq 1 ] || problems+=("status $status")
grep -q "FAILED: lintian on" "$tmp/failed.log" || problems+=("the failed check is not named")
grep -q "FAILED: a package failed its check" "$tmp/failed.log" || problems+=("the release is not said to have failed")
grep -q "stopped at the first check that failed" "$tmp/failed.log" || problems+=("--immediate went on past the failed check")
[ ! -e "$tmp/failed" ] || problems+=("a release was put in place")
[ -n "$made" ] && [ -n "$(find "$made" -name '*.deb')" ] || problems+=("what was made is not kept")
[ -z "$made" ] || [ ! -e "$made/SHA256SUMS" ] || problems+=("the failed release has a SHA256SUMS")
if [ ${#problems[@]} -eq 0 ]; then
  ok "a failing check: said, status 1, nothing in place, no SHA256SUMS"
else
  bad "a failing check: ${problems[*]} ($(tail -n 5 "$tmp/failed.log"))"
fi

# --- Two builds of one commit in two folders (the release that dist/make
# made before this test, and the packages of the failed run above, as
# another maker would make them) give the same bytes for every
# file; where one differs, diffoscope says how.  And every tarball and zip
# of the games lists its entries in the order of their names, not in the
# order that the file system happened to give.  (The source tarball comes
# from git archive, in the order of the commit's tree.)
version=$(version_of "$root")
release=$(release_folder "$root" "$version")
if [ ! -f "$release/SHA256SUMS" ] || [ -z "$made" ]; then
  bad "two builds compared: no release in $release from an earlier dist/make, or no second build"
else
  differ=()
  compared=0
  for file in "$made"/oprychy*; do
    name=$(basename "$file")
    compared=$((compared + 1))
    if ! cmp -s "$file" "$release/$name"; then
      differ+=("$name")
      if command -v diffoscope >/dev/null; then
        diffoscope --text - "$release/$name" "$file" | head -n 40 || true
      fi
    fi
  done
  for file in "$release"/oprychy-*-Linux-*.tar.gz "$release"/oprychy*.zip; do
    if order=$(in_name_order "$file" "$(basename "$file")"); then
      ok "$(basename "$file"): its entries in the order of their names"
    else
      bad "$order"
    fi
  done
  if [ ${#differ[@]} -eq 0 ] && [ "$compared" -ge 14 ]; then
    ok "two builds of one commit in two folders: the same bytes in all $compared files"
  else
    bad "two builds of one commit differ in ${differ[*]:-nothing, but only $compared files were compared}"
  fi
fi

# --- The page as the README builds it, from the checkout in a folder of
# its own: the same files, byte for byte, as the released web zip (no
# build's folder is named in them).
web=$tmp/web-build
if [ ! -f "$release/oprychy-$version-web.zip" ]; then
  bad "the page as the README builds it: no web zip in $release to compare with"
elif ! command -v em-config >/dev/null || [ ! -d "$root/node_modules" ]; then
  echo "skip the page as the README builds it: no Emscripten, or no npm ci in $root"
elif ! (cd "$root" && cmake --preset web -B "$web" && cmake --build "$web") >"$tmp/web-build.log" 2>&1; then
  bad "the page as the README builds it: the build failed: $(tail -n 5 "$tmp/web-build.log")"
else
  mkdir "$tmp/web-zip"
  (cd "$tmp/web-zip" && cmake -E tar xf "$release/oprychy-$version-web.zip")
  if ! diff -r -x COPYRIGHT "$web/site" "$tmp/web-zip/oprychy-$version-web" >"$tmp/web.diff" 2>&1; then
    bad "the page as the README builds it differs from the released web zip: $(head -n 5 "$tmp/web.diff")"
  elif ! cmp -s "$root/COPYRIGHT" "$tmp/web-zip/oprychy-$version-web/COPYRIGHT"; then
    bad "the released web zip does not carry COPYRIGHT"
  else
    ok "the page as the README builds it: the same files as the released web zip, which carries COPYRIGHT"
  fi
fi

tally "dist/make as root when things go wrong"
