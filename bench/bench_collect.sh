#!/bin/sh
# Times korvane-cli collect (20 products x 30 pictures, Suning rules) against curl on the
# same 620 addresses: curl -Z --parallel-max 6 (parallel, kept-alive connections) and one
# sequential curl process (one kept-alive connection), at 0, 20 and 50 ms of latency per
# request. The server keeps connections alive and sets TCP_NODELAY, like a real one.
# Needs hyperfine (apt-get install hyperfine). Prints the medians and the ratios.
#   bench/bench_collect.sh [BUILD_DIR] [LATENCIES]
set -eu
build=${1:-build}
latencies=${2:-"0 20 50"}
work=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null; rm -rf "$work"' EXIT

printf '| latency | korvane-cli collect | curl -Z --parallel-max 6 | curl (sequential) | ratio to curl -Z | ratio to sequential curl |\n'
printf '|---|---|---|---|---|---|\n'
for latency in $latencies; do
    rm -f "$work/hold" "$work/host"
    mkfifo "$work/hold"
    "$build/bin/bench_collect" "$work" "$latency" <"$work/hold" >"$work/host" &
    server=$!
    exec 3>"$work/hold"
    while [ ! -s "$work/host" ]; do sleep 0.1; done

    hyperfine -N --style none --runs 5 --warmup 1 --export-json "$work/times.json" \
        "$build/bin/korvane-cli collect suning --quiet --save-root $work/out/ -i $work/urls.txt" \
        "curl -s -Z --parallel-max 6 -K $work/curl.cfg" \
        "curl -s -K $work/curl.cfg" >/dev/null
    python3 - "$work/times.json" "$latency" <<'PY'
import json, sys
runs = [r["median"] for r in json.load(open(sys.argv[1]))["results"]]
k, z, s = runs
print(f"| {sys.argv[2]} ms | {k:.3f} s | {z:.3f} s | {s:.3f} s | {k / z:.2f} | {k / s:.2f} |")
PY
    exec 3>&-
    wait $server 2>/dev/null || true
    server=
done
