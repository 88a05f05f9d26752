#!/bin/sh
# Times korvane-cli collect (20 products x 30 pictures, Suning rules) against curl
# fetching the same 620 addresses sequentially in one process, as a ratio. curl asks
# for a new connection per address, as the collector does: reusing one against this
# server runs into delayed ACKs (about 27 ms a request) and measures nothing of ours.
#   bench/bench_collect.sh [BUILD_DIR]
set -eu
build=${1:-build}
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT

mkfifo "$work/hold"
"$build/bin/bench_collect" "$work" <"$work/hold" >"$work/host" &
server=$!
exec 3>"$work/hold"
while [ ! -s "$work/host" ]; do sleep 0.1; done

farm-bench -n 5 --timeout 600 \
    --vs "curl -s -H 'Connection: close' -K $work/curl.cfg" \
    -- "$build/bin/korvane-cli" collect suning --save-root "$work/out/" -i "$work/urls.txt"
exec 3>&-
