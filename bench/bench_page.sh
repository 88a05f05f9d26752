#!/bin/sh
# korvane-cli page against Debian's chromium, headless, on a shop page of 200 lazy
# pictures of 100 KiB (bench/server.js: the page on 127.0.0.1, its pictures on 127.0.0.2,
# each answer after 20 ms, keep-alive, TCP_NODELAY), both scrolling a screen (900 px) at
# a time in a 1280×900 view. Korvane measures every picture (bytes and pixels) and lists
# it; the browser only shows it. Interleaved rounds: the whole run and the time from the
# page's request to the last answer, each with its ratio taken inside a round, CPU time,
# peak memory (the browser's first process only), the load average, and what the server
# saw of each side's last run.
# Needs node, python3, chromium (apt-get install chromium) and puppeteer-core, pinned in
# bench/browser-peer (npm ci there; it downloads no browser).
#   bench/bench_page.sh [BUILD_DIR] [ROUNDS] [LATENCY_MS]
set -eu
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
latency=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

[ -d "$here/browser-peer/node_modules/puppeteer-core" ] || (cd "$here/browser-peer" && npm ci --no-audit --no-fund >/dev/null)
"$build/bin/bench_collect" --site "$work/site"
start_node_server --jpeg "$work/site/picture.jpg" --latency "$latency"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox --disable-background-networking --disable-component-update"

echo "korvane-cli page against headless chromium, $rounds interleaved rounds; ratio = Korvane / chromium."
echo
python3 "$here/rounds.py" --header --rounds "$rounds" --log "$work/log" --timeline \
    --label "page, 200 lazy pictures, $latency ms (korvane-cli page --scroll 900 / chromium scrolling a screen at a time)" \
    --a "$build/bin/korvane-cli page --quiet --scroll 900 $pages/lazy.html" \
    --b "node $here/browser-peer/scroll.js $pages/lazy.html"
