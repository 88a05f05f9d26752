#!/bin/sh
# Times korvane-cli against curl on the same addresses of a loopback server that keeps
# connections alive and sets TCP_NODELAY, like a real one, and answers each request after
# a set latency. Needs hyperfine (apt-get install hyperfine) and curl. Prints three tables
# of medians and ratios, each measured in one run:
#   1. collect (20 products x 30 pictures, Suning rules) against curl -Z --parallel-max 6
#      and one sequential curl process (one kept-alive connection), at 0, 20 and 50 ms;
#   2. ②解析's measuring of 200 pictures at 20 ms against curl -Z --parallel-max 6;
#   3. a second collect over the same products at 20 ms against the first: pictures that
#      carry an ETag, with and without "Cache-Control: max-age";
#   4. collect with the Taobao rules (the size test decided on each picture's GET) and
#      with the Suning rules (no size test) at 20 ms, each against curl -Z
#      --parallel-max 6 on its own addresses.
#   bench/bench_collect.sh [BUILD_DIR] [LATENCIES]
set -eu
. "$(dirname "$0")/common.sh"
build=${1:-build}
latencies=${2:-"0 20 50"}

start_server() {   # LATENCY [fresh]
    rm -f "$work/hold" "$work/host"
    mkfifo "$work/hold"
    "$build/bin/bench_collect" "$work" "$@" <"$work/hold" >"$work/host" &
    server=$!
    exec 3>"$work/hold"
    while [ ! -s "$work/host" ]; do sleep 0.1; done
    host=$(cat "$work/host")
}
collect="$build/bin/korvane-cli collect suning --quiet --save-root $work/out/ -i $work/urls.txt"

echo "1. collect: 20 products x 30 JPEG pictures"
echo
echo '| latency | korvane-cli collect | curl -Z --parallel-max 6 | curl (sequential) | ratio to curl -Z | ratio to sequential curl |'
echo '|---|---|---|---|---|---|'
for latency in $latencies; do
    start_server "$latency"
    hyperfine -N --style none --runs 3 --warmup 1 --export-json "$work/times.json" \
        --prepare "rm -rf $work/out" --prepare true --prepare true \
        "$collect" "curl -s -Z --parallel-max 6 -K $work/curl.cfg" "curl -s -K $work/curl.cfg" >/dev/null
    ratio_row "$latency ms" "$work/times.json"
    stop_server
done

echo
echo "2. ②解析 measuring 200 pictures at 20 ms"
echo
echo '| ②解析 (bench_parse) | curl -Z --parallel-max 6 | ratio |'
echo '|---|---|---|'
start_server 20
hyperfine -N --style none --runs 5 --warmup 1 --export-json "$work/times.json" \
    "$build/bin/bench_parse $work/pictures.txt" "curl -s -Z --parallel-max 6 -K $work/curl-pictures.cfg" >/dev/null
medians "$work/times.json" | {
    read -r p; read -r z
    python3 -c "import sys; p,z=map(float,sys.argv[1:]); print(f'| {p:.3f} s | {z:.3f} s | {p/z:.2f} |')" "$p" "$z"
}
stop_server

echo
echo "3. collecting the same 20 products again at 20 ms"
echo
echo '| pictures answer with | first run | second run | ratio | picture requests per picture, second run | picture files written, second run |'
echo '|---|---|---|---|---|---|'
for mode in etag fresh; do
    if [ "$mode" = fresh ]; then start_server 20 fresh; else start_server 20; fi
    rm -rf "$work/out"
    hyperfine -N --style none --runs 3 --export-json "$work/first.json" --prepare "rm -rf $work/out" "$collect" >/dev/null
    before=$(curl -s "http://$host/stats")
    touch "$work/marker"
    sleep 1
    $collect >/dev/null 2>&1 || true
    after=$(curl -s "http://$host/stats")
    written=$(find "$work/out" -name '*.jpg' -newer "$work/marker" | wc -l)
    hyperfine -N --style none --runs 3 --warmup 1 --export-json "$work/second.json" "$collect" >/dev/null
    first=$(medians "$work/first.json")
    second=$(medians "$work/second.json")
    label="ETag"
    [ "$mode" = fresh ] && label="ETag and Cache-Control: max-age=86400"
    python3 -c "import sys; f,s=map(float,sys.argv[1:3]); r=(int(sys.argv[4])-int(sys.argv[3]))/600; print(f'| {sys.argv[6]} | {f:.3f} s | {s:.3f} s | {s/f:.2f} | {r:.2f} | {sys.argv[5]} |')" \
        "$first" "$second" "$before" "$after" "$written" "$label"
    stop_server
done

echo
echo "4. collect with and without the size test at 20 ms: 20 products x 30 pictures"
echo
echo '| rules | korvane-cli collect | curl -Z --parallel-max 6 | ratio | requests per picture |'
echo '|---|---|---|---|---|'
start_server 20
for market in taobao suning; do
    urls="$work/urls.txt"; cfg="$work/curl.cfg"
    [ "$market" = taobao ] && urls="$work/urls-taobao.txt" && cfg="$work/curl-taobao.cfg"
    run="$build/bin/korvane-cli collect $market --quiet --save-root $work/out/ -i $urls"
    before=$(curl -s "http://$host/stats")
    rm -rf "$work/out"; $run >/dev/null 2>&1 || true
    after=$(curl -s "http://$host/stats")
    hyperfine -N --style none --runs 5 --warmup 1 --export-json "$work/times.json" \
        --prepare "rm -rf $work/out" --prepare true "$run" "curl -s -Z --parallel-max 6 -K $cfg" >/dev/null
    medians "$work/times.json" | {
        read -r k; read -r z
        python3 -c "import sys; k,z=map(float,sys.argv[2:4]); r=(int(sys.argv[5])-int(sys.argv[4]))/600; print(f'| {sys.argv[1]} | {k:.3f} s | {z:.3f} s | {k/z:.2f} | {r:.2f} |')" \
            "$market" "$k" "$z" "$before" "$after"
    }
done
stop_server
