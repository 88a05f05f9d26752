#!/bin/sh
# Times korvane-cli against curl over HTTPS and HTTP/2: the Suning batch of
# bench_collect.sh (20 products x 30 JPEG pictures) served by the tests' HTTP/2 server
# (node's http2 module, tests/support/h2/server.js: keeps connections alive, sets
# TCP_NODELAY, answers each request after a set latency) with a certificate from a CA
# made here by openssl, which korvane-cli trusts through [network] ca_file and curl
# through --cacert. Needs hyperfine, node, openssl and curl. Prints, for each latency,
# the medians of one hyperfine run and the ratios, then the requests, connections and
# TLS handshakes each command made in one run, from the server's log.
#   bench/bench_h2.sh [BUILD_DIR] [LATENCIES]
set -eu
. "$(dirname "$0")/common.sh"
build=${1:-build}
latencies=${2:-"20"}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
server=
cleanup() { stop_server; rm -rf "$work"; }
trap cleanup EXIT

# The CA and the server's certificate (P-256 keys, for 127.0.0.1).
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "/CN=Korvane bench CA" \
    -addext basicConstraints=critical,CA:TRUE -keyout "$work/ca.key" -out "$work/ca.pem" 2>/dev/null
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=127.0.0.1 \
    -keyout "$work/key.pem" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n' >"$work/server.ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
    -extfile "$work/server.ext" -out "$work/cert.pem" 2>/dev/null
printf '[network]\nca_file = %s\n' "$work/ca.pem" >"$work/korvane.ini"
export KORVANE_CONFIG="$work/korvane.ini"
"$build/bin/bench_collect" --site "$work/site"

start_server() {   # LATENCY
    rm -f "$work/hold" "$work/log"
    mkfifo "$work/hold"
    node "$here/tests/support/h2/server.js" --root "$work/site" --key "$work/key.pem" --cert "$work/cert.pem" \
        --latency "$1" <"$work/hold" >"$work/log" &
    server=$!
    exec 3>"$work/hold"
    while [ ! -s "$work/log" ]; do sleep 0.1; done
    origin="https://127.0.0.1:$(head -n 1 "$work/log" | tr -dc 0-9)"
    : >"$work/urls.txt"
    : >"$work/curl.cfg"
    p=0
    while [ $p -lt 20 ]; do
        echo "$origin/item/$p.html" >>"$work/urls.txt"
        printf 'url = "%s/item/%s.html"\noutput = "%s/curl-out/%s.html"\n' "$origin" $p "$work" $p >>"$work/curl.cfg"
        i=0
        while [ $i -lt 30 ]; do
            printf 'url = "%s/p/%s/%s_800x800.jpg"\noutput = "%s/curl-out/%s_%s.jpg"\n' "$origin" $p $i "$work" $p $i >>"$work/curl.cfg"
            i=$((i + 1))
        done
        p=$((p + 1))
    done
}
# Requests, connections and TLS handshakes in the server's log after line $1.
counts() {
    tail -n +"$(($1 + 1))" "$work/log" | python3 -c '
import json, sys
events = [json.loads(line) for line in sys.stdin if line.strip()]
kinds = [e.get("event") for e in events]
print(kinds.count("request"), len({e["connection"] for e in events if "connection" in e}), kinds.count("tls"))'
}

mkdir -p "$work/curl-out"
collect="$build/bin/korvane-cli collect suning --quiet --save-root $work/out/ -i $work/urls.txt"
curl_h2="curl -s -Z --http2 --cacert $work/ca.pem -K $work/curl.cfg"
curl_six="curl -s -Z --parallel-max 6 --http2 --cacert $work/ca.pem -K $work/curl.cfg"

echo "collect over HTTPS + HTTP/2: 20 products x 30 JPEG pictures"
echo
echo '| latency | korvane-cli collect | curl -Z --http2 | curl -Z --parallel-max 6 --http2 | ratio to curl -Z | ratio to --parallel-max 6 |'
echo '|---|---|---|---|---|---|'
for latency in $latencies; do
    start_server "$latency"
    hyperfine -N --style none --runs 5 --warmup 1 --export-json "$work/times.json" \
        --prepare "rm -rf $work/out" --prepare true --prepare true \
        "$collect" "$curl_h2" "$curl_six" >/dev/null
    ratio_row "$latency ms" "$work/times.json"
    stop_server
done

echo
echo "one run of each at the last latency, from the server's log"
echo
echo '| command | requests | connections | TLS handshakes |'
echo '|---|---|---|---|'
start_server "$(echo $latencies | awk '{print $NF}')"
for name in "korvane-cli collect" "curl -Z --http2" "curl -Z --parallel-max 6 --http2"; do
    case "$name" in
        korvane*) command=$collect; rm -rf "$work/out" ;;
        "curl -Z --http2") command=$curl_h2 ;;
        *) command=$curl_six ;;
    esac
    before=$(wc -l <"$work/log")
    $command >/dev/null 2>&1
    sleep 0.2
    set -- $(counts "$before")
    echo "| $name | $1 | $2 | $3 |"
done
stop_server
