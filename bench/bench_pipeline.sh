#!/bin/sh
# Times korvane-cli collect against curl on the same addresses, pages on one host and
# pictures on another (bench/server.js, node): 20 products of 30 pictures each (27 of
# 100 KiB, 3 of 20 KiB), every request answered after LATENCY ms. Needs node, curl,
# openssl, python3 and hyperfine. Prints, from one hyperfine run each:
#   1. the Taobao rules over HTTP/1.1 (the size test on the main pictures' own GETs), six
#      connections on both sides (--parallel 6 and --parallel-max 6), and Korvane with its
#      settings' limits (six a host);
#   2. the Suning rules over TLS and HTTP/2 with each side's defaults (h2_streams 50 a host;
#      curl's 50 at once), and curl held to six;
#   3. the Taobao batch collected again behind a CDN's headers (ETag, max-age): the second
#      run against the first;
# then, for one run of each command, what the server saw (requests, connections, TLS
# handshakes full and resumed, most requests in flight on each host), the requests in
# flight over time, and the program's peak memory.
#   bench/bench_pipeline.sh [BUILD_DIR] [LATENCY_MS] [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
latency=${2:-20}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=
stop_server() {
    [ -n "$server" ] || return 0
    exec 3>&-
    wait "$server" 2>/dev/null || true
    server=
}
cleanup() { stop_server; rm -rf "$work"; }
trap cleanup EXIT

# A CA made here, and a certificate for both hosts signed by it.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "/CN=Korvane bench CA" \
    -addext basicConstraints=critical,CA:TRUE -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 \
    -keyout "$work/key.pem" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,IP:127.0.0.2\nextendedKeyUsage=serverAuth\n' >"$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
    -extfile "$work/server.ext" -out "$work/cert.pem" 2>/dev/null
printf '[network]\nca_file = %s\n' "$work/ca.pem" >"$work/korvane.ini"
export KORVANE_CONFIG="$work/korvane.ini"
# A real JPEG whose header every picture takes.
"$build/bin/bench_collect" --site "$work/site"

start_server() {   # server.js options...
    rm -f "$work/hold" "$work/log"
    mkfifo "$work/hold"
    node "$here/server.js" --jpeg "$work/site/picture.jpg" --latency "$latency" "$@" <"$work/hold" >"$work/log" &
    server=$!
    exec 3>"$work/hold"
    while [ ! -s "$work/log" ]; do sleep 0.05; done
    pages=$(head -n 1 "$work/log" | python3 -c 'import json,sys; print(json.load(sys.stdin)["pages"])')
    pictures=$(head -n 1 "$work/log" | python3 -c 'import json,sys; print(json.load(sys.stdin)["pictures"])')
}

# The product pages of `form` (item, taobao) and curl's config for everything a run fetches.
write_lists() {   # FORM
    : >"$work/urls-$1.txt"
    : >"$work/curl-$1.cfg"
    mkdir -p "$work/curl-out"
    p=0
    while [ $p -lt 20 ]; do
        echo "$pages/$1/$p.html" >>"$work/urls-$1.txt"
        printf 'url = "%s/%s/%s.html"\noutput = "%s/curl-out/%s.html"\n' "$pages" "$1" $p "$work" $p >>"$work/curl-$1.cfg"
        if [ "$1" = taobao ]; then
            printf 'url = "%s/dsc/%s.js"\noutput = "%s/curl-out/%s.js"\n' "$pages" $p "$work" $p >>"$work/curl-$1.cfg"
            for kind in m c d; do
                i=0
                while [ $i -lt 10 ]; do
                    printf 'url = "%s/t/%s/%s%s.jpg"\noutput = "%s/curl-out/%s_%s%s.jpg"\n' \
                        "$pictures" $p $kind $i "$work" $p $kind $i >>"$work/curl-$1.cfg"
                    i=$((i + 1))
                done
            done
        else
            i=0
            while [ $i -lt 30 ]; do
                printf 'url = "%s/p/%s/%s_800x800.jpg"\noutput = "%s/curl-out/%s_%s.jpg"\n' \
                    "$pictures" $p $i "$work" $p $i >>"$work/curl-$1.cfg"
                i=$((i + 1))
            done
        fi
        p=$((p + 1))
    done
}

# The medians of hyperfine's JSON, the first command's ratio to each other one.
ratios() {   # JSON LABEL...
    python3 - "$@" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
labels = sys.argv[2:]
first = results[0]["median"]
for label, r in zip(labels, results):
    print(f"| {label} | {r['median']:.3f} s | {r['median'] / first:.2f} |" if r is not results[0]
          else f"| {label} | {r['median']:.3f} s | 1.00 |")
PY
}

# One run of a command: what the server saw, and the peak memory of the run.
seen() {   # LABEL COMMAND...
    label=$1
    shift
    before=$(($(wc -l <"$work/log") + 1))
    rss=$(python3 -c 'import resource,subprocess,sys; subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL); print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' "$@")
    sleep 0.3
    echo "$label: peak memory $rss MB"
    python3 "$here/server_log.py" "$work/log" "$before" --timeline
}

korvane="$build/bin/korvane-cli collect --quiet --save-root $work/out/"

echo "## 1. Taobao rules over HTTP/1.1, $latency ms a request"
start_server
write_lists taobao
echo
echo '| command | median | ratio to the first |'
echo '|---|---|---|'
hyperfine -N --style none --runs "$runs" --warmup 1 --export-json "$work/t1.json" \
    --prepare "rm -rf $work/out" --prepare true --prepare "rm -rf $work/out" \
    "$korvane taobao --desc --parallel 6 -i $work/urls-taobao.txt" \
    "curl -s -Z --parallel-max 6 -K $work/curl-taobao.cfg" \
    "$korvane taobao --desc -i $work/urls-taobao.txt" >/dev/null
ratios "$work/t1.json" "korvane-cli collect --parallel 6" "curl -Z --parallel-max 6" "korvane-cli collect (six a host)"
echo
rm -rf "$work/out"; seen "korvane-cli --parallel 6" $korvane taobao --desc --parallel 6 -i "$work/urls-taobao.txt"
seen "curl -Z --parallel-max 6" curl -s -Z --parallel-max 6 -K "$work/curl-taobao.cfg"
rm -rf "$work/out"; seen "korvane-cli (six a host)" $korvane taobao --desc -i "$work/urls-taobao.txt"
stop_server

echo
echo "## 2. Suning rules over TLS and HTTP/2, $latency ms a request"
start_server --http2 --key "$work/key.pem" --cert "$work/cert.pem"
write_lists item
echo
echo '| command | median | ratio to the first |'
echo '|---|---|---|'
hyperfine -N --style none --runs "$runs" --warmup 1 --export-json "$work/t2.json" \
    --prepare "rm -rf $work/out" --prepare true --prepare true \
    "$korvane suning -i $work/urls-item.txt" \
    "curl -s -Z --http2 --cacert $work/ca.pem -K $work/curl-item.cfg" \
    "curl -s -Z --parallel-max 6 --http2 --cacert $work/ca.pem -K $work/curl-item.cfg" >/dev/null
ratios "$work/t2.json" "korvane-cli collect" "curl -Z --http2" "curl -Z --parallel-max 6 --http2"
echo
rm -rf "$work/out"; seen "korvane-cli" $korvane suning -i "$work/urls-item.txt"
seen "curl -Z --http2" curl -s -Z --http2 --cacert "$work/ca.pem" -K "$work/curl-item.cfg"
stop_server

echo
echo "## 3. The Taobao batch again behind a CDN (ETag, Cache-Control: max-age), $latency ms a request"
start_server --fresh
write_lists taobao
rm -rf "$work/out"
hyperfine -N --style none --runs "$runs" --warmup 0 --export-json "$work/t3a.json" \
    --prepare "rm -rf $work/out" "$korvane taobao --desc -i $work/urls-taobao.txt" >/dev/null
$korvane taobao --desc -i "$work/urls-taobao.txt" >/dev/null 2>&1 || true
hyperfine -N --style none --runs "$runs" --warmup 1 --export-json "$work/t3b.json" \
    "$korvane taobao --desc -i $work/urls-taobao.txt" >/dev/null
python3 - "$work/t3a.json" "$work/t3b.json" <<'PY'
import json, sys
first, again = (json.load(open(p))["results"][0]["median"] for p in sys.argv[1:3])
print("| run | median | ratio to the first |\n|---|---|---|")
print(f"| first | {first:.3f} s | 1.00 |\n| again | {again:.3f} s | {again / first:.2f} |")
PY
echo
seen "korvane-cli again" $korvane taobao --desc -i "$work/urls-taobao.txt"
stop_server
