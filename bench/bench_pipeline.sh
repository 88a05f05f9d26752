#!/bin/sh
# korvane-cli collect against curl on the same addresses, pages on one host and pictures
# on another (bench/server.js, node: keep-alive, TCP_NODELAY, every request answered
# after the latency), as marketplaces serve them: products of 30 pictures (27 of 100 KiB,
# 3 of 20 KiB). Each row runs both sides in interleaved rounds and prints the medians, the
# ratio taken inside each round, CPU time, peak memory and the load average, then what
# the server saw of each side's last run (requests, connections, TLS handshakes, the most
# in flight on each host, how long after the start the first request and the first
# handshake came; over HTTP/2 the requests in flight every 25 ms, "pages+pictures").
#   1. the Taobao rules over HTTP/1.1 at 20 ms (the size test on the main pictures' own
#      GETs), six connections on both sides (--parallel 6, curl -Z --parallel-max 6);
#   2. the Suning rules over TLS and HTTP/2 at 20 ms and 50 ms, each side's defaults
#      (one connection a host; curl -Z --http2);
#   3. the Taobao batch at 0 ms, 20 and 200 products: Korvane's own work per picture;
#   4. the Taobao batch collected again behind a CDN's headers (ETag, max-age) against
#      the first collection.
# Needs node, curl, openssl and python3.
#   bench/bench_pipeline.sh [BUILD_DIR] [ROUNDS]
set -eu
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/common.sh"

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

start_server() {   # LATENCY PRODUCTS server.js options...
    latency=$1
    products=$2
    shift 2
    start_node_server --jpeg "$work/site/picture.jpg" --latency "$latency" --products "$products" "$@"
}

# The product pages of `form` (item, taobao) and curl's config for everything a run fetches.
write_lists() {   # FORM PRODUCTS
    : >"$work/urls-$1.txt"
    : >"$work/curl-$1.cfg"
    mkdir -p "$work/curl-out"
    p=0
    while [ $p -lt "$2" ]; do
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

korvane="$build/bin/korvane-cli collect --quiet --save-root $work/out/"
clean="rm -rf $work/out $work/curl-out"
row() {   # LABEL KORVANE PEER [rounds.py options...]
    label=$1
    a=$2
    b=$3
    shift 3
    python3 "$here/rounds.py" --label "$label" --a "$a" --b "$b" --prepare "$clean" --rounds "$rounds" --log "$work/log" "$@"
}

echo "Korvane against its peer, $rounds interleaved rounds a row; ratio = Korvane / peer, the median of the rounds' own."
echo
echo "## 1. Taobao rules, HTTP/1.1, 20 ms, 20 products × 30 pictures"
start_server 20 20
write_lists taobao 20
row "Taobao 20×30, HTTP/1.1, 20 ms (korvane-cli --parallel 6 / curl -Z --parallel-max 6)" \
    "$korvane taobao --desc --parallel 6 -i $work/urls-taobao.txt" \
    "curl -s --create-dirs -Z --parallel-max 6 -K $work/curl-taobao.cfg" --header
stop_server

for latency in 20 50; do
    echo
    echo "## 2. Suning rules, TLS + HTTP/2, $latency ms, 20 products × 30 pictures"
    start_server "$latency" 20 --http2 --key "$work/key.pem" --cert "$work/cert.pem"
    write_lists item 20
    row "Suning 20×30, TLS + HTTP/2, $latency ms (korvane-cli / curl -Z --http2)" \
        "$korvane suning -i $work/urls-item.txt" \
        "curl -s --create-dirs -Z --http2 --cacert $work/ca.pem -K $work/curl-item.cfg" --header --timeline
    stop_server
done

echo
echo "## 3. Taobao rules, HTTP/1.1, 0 ms: Korvane's own work per picture"
for products in 20 200; do
    start_server 0 "$products"
    write_lists taobao "$products"
    [ "$products" = 20 ] && header=--header || header=
    row "Taobao $products×30, HTTP/1.1, 0 ms (korvane-cli --parallel 6 / curl -Z --parallel-max 6)" \
        "$korvane taobao --desc --parallel 6 -i $work/urls-taobao.txt" \
        "curl -s --create-dirs -Z --parallel-max 6 -K $work/curl-taobao.cfg" $header
    stop_server
done

echo
echo "## 4. The Taobao batch again behind a CDN (ETag, Cache-Control: max-age), 20 ms: again / first"
start_server 20 20 --fresh
write_lists taobao 20
$korvane taobao --desc -i "$work/urls-taobao.txt" >/dev/null 2>&1 || true
python3 "$here/rounds.py" --label "again / first" --rounds "$rounds" --log "$work/log" --header \
    --a "$korvane taobao --desc -i $work/urls-taobao.txt" \
    --b "$build/bin/korvane-cli collect --quiet --save-root $work/first/ taobao --desc -i $work/urls-taobao.txt" \
    --prepare-b "rm -rf $work/first"
stop_server
