#!/bin/sh
# A builder whose Node.js is older than the page's tools and tests run on
# (Debian 12's is 18; Playwright and Selenium ask for 20): configure says
# that the page's layer is not tested, and why, as it says a missing tool,
# and the rest is configured as ever.
#   old-node.sh SOURCE CXX
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
source=$(cd "$1" && pwd) cxx=$2
node=$(command -v node) || skip "no node here to stand behind an old one"
# Node 18, in its version alone: the rest is this node's.
mkdir "$tmp/bin"
cat >"$tmp/bin/node" <<SCRIPT
#!/bin/sh
[ "\$*" != --version ] || { echo v18.20.4 && exit 0; }
exec "$node" "\$@"
SCRIPT
chmod +x "$tmp/bin/node"
cmake -S "$source" -B "$tmp/build" -DCMAKE_CXX_COMPILER="$cxx" -DOPRYCHY_NODE="$tmp/bin/node" \
  -DOPRYCHY_WEB_TESTS=ON >"$tmp/configure.log" 2>&1 || fail "configure failed: $(tail -n 5 "$tmp/configure.log")"
layer=$(grep -E -- '--   page(, browsers)?: ' "$tmp/configure.log") || fail "configure said nothing of the page's layer"
case $layer in
*"not tested: "*"Node.js 20 or newer (this node is 18.20.4)"*) ;;
*) fail "with Node 18, configure says: $layer" ;;
esac
echo "ok: with Node 18, configure says $layer"
