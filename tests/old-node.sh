#!/bin/sh
# A builder whose Node.js is older than the page's tools and tests run on
# (Debian 12's is 18; Playwright and Selenium ask for 20), or much older
# (Debian 11's and Ubuntu 22.04's 12, with no Array.prototype.at): it
# configures, configure says that the page's layer is not tested, and why,
# as it says a missing tool, and the rest is made as ever, the packages'
# changelogs too, which need no node.
#   old-node.sh SOURCE CXX
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$(cd "$1" && pwd) cxx=$2
node=$(command -v node) || skip "no node here to stand behind an old one"
# An old node, stood in for by this one: its version, and what it lacks.
for old in 18.20.4: '12.22.9:delete Array.prototype.at;'; do
  version=${old%%:*} lacks=${old#*:}
  mkdir -p "$tmp/$version/bin"
  printf '%s\n' "$lacks" >"$tmp/$version/lacks.cjs"
  cat >"$tmp/$version/bin/node" <<SCRIPT
#!/bin/sh
case \${1-} in --version | -v) echo v$version && exit 0 ;; esac
exec "$node" --require "$tmp/$version/lacks.cjs" "\$@"
SCRIPT
  chmod +x "$tmp/$version/bin/node"
  PATH=$tmp/$version/bin:$PATH cmake -S "$source" -B "$tmp/$version/build" -DCMAKE_CXX_COMPILER="$cxx" \
    -DOPRYCHY_WEB_TESTS=ON >"$tmp/$version/configure.log" 2>&1 ||
    fail "with Node $version, configure failed: $(tail -n 5 "$tmp/$version/configure.log")"
  layer=$(grep -E -- '--   page(, browsers)?: ' "$tmp/$version/configure.log") ||
    fail "with Node $version, configure said nothing of the page's layer"
  case $layer in
  *"not tested: "*"Node.js 20 or newer (this node is $version)"*) ;;
  *) fail "with Node $version, configure says: $layer" ;;
  esac
  grep -q '^oprychy (.*) .*; urgency=' "$tmp/$version/build/changelog.debian" ||
    fail "with Node $version, configure wrote no Debian changelog"
  echo "ok: with Node $version, configure says $layer, and writes the changelogs"
done
