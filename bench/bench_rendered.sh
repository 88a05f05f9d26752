#!/bin/sh
# Times korvane-cli collect on a batch of 20 product pages built by script (an empty app
# that asks a JSON request for the product, then writes its JSON-LD and its pictures),
# against the same 20 products as old-style pages that its Taobao rules cut. Both with
# the description box, both 30 pictures a product (7 main ones saved, 10 colour, 10
# description), pages on 127.0.0.1 and pictures on 127.0.0.2 (bench/server.js), every
# request answered after LATENCY ms. The script-built pages go through the browser
# program, started once for the run, which shows up to four pages at once.
# Prints the median time of RUNS runs of each, the peak memory of the whole process tree
# (korvane-cli, korvane-page and the browser engine's processes) and the load average the
# machine had around them: other work on a shared machine makes both noisy.
#   bench/bench_rendered.sh [BUILD_DIR] [LATENCY_MS] [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
latency=${2:-20}
runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server=
. "$here/common.sh"
cleanup() { stop_server; rm -rf "$work"; }
trap cleanup EXIT

# A real JPEG whose header every picture takes.
"$build/bin/bench_collect" --site "$work/site"
rm -f "$work/hold"
mkfifo "$work/hold"
node "$here/server.js" --jpeg "$work/site/picture.jpg" --latency "$latency" <"$work/hold" >"$work/log" &
server=$!
exec 3>"$work/hold"
while [ ! -s "$work/log" ]; do sleep 0.05; done
pages=$(head -n 1 "$work/log" | python3 -c 'import json,sys; print(json.load(sys.stdin)["pages"])')

for form in taobao script; do
    : >"$work/urls-$form.txt"
    p=0
    while [ $p -lt 20 ]; do
        echo "$pages/$form/$p.html" >>"$work/urls-$form.txt"
        p=$((p + 1))
    done
done

# One run: its JSON from tree_memory.py, after checking it saved what it should.
measure() {   # FORM
    rm -rf "$work/out"
    python3 "$here/tree_memory.py" "$build/bin/korvane-cli" collect taobao --desc --quiet \
        --save-root "$work/out/" -i "$work/urls-$1.txt"
    saved=$(find "$work/out" -name '*.jpg' | wc -l)
    [ "$saved" -eq $((20 * 27)) ] || { echo "the $1 run saved $saved pictures, not $((20 * 27))" >&2; exit 1; }
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$work/runs"
i=0
while [ $i -lt "$runs" ]; do
    for form in taobao script; do
        printf '%s %s\n' "$form" "$(measure $form)" >>"$work/runs"
    done
    i=$((i + 1))
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo "## 20 products, $latency ms a request, $runs runs each, the two kinds taking turns"
echo
echo '| pages | median time | peak memory (PSS, all processes) | peak RSS sum | processes at most |'
echo '|---|---|---|---|---|'
python3 - "$work/runs" <<'PY'
import json, statistics, sys
runs = {}
for line in open(sys.argv[1]):
    form, data = line.split(' ', 1)
    runs.setdefault(form, []).append(json.loads(data))
labels = {'taobao': 'old-style, cut by the rules', 'script': 'built by script, rendered'}
for form in ('taobao', 'script'):
    r = runs[form]
    most = {}
    for run in r:
        for name, n in run['processes'].items():
            most[name] = max(most.get(name, 0), n)
    print(f"| {labels[form]} | {statistics.median(x['seconds'] for x in r):.2f} s "
          f"| {max(x['peak_pss_mb'] for x in r)} MB | {max(x['peak_rss_mb'] for x in r)} MB "
          f"| {', '.join(f'{k} {v}' for k, v in sorted(most.items()))} |")
PY
echo
echo "Load average (1, 5, 15 min) before: $load_before; after: $load_after; $(nproc) cores."
