# What the bench scripts share; sourced by them. A scratch folder for the run, gone with
# the server when the script ends.
work=$(mktemp -d)
server=
cleanup() { stop_server; rm -rf "$work"; }
trap cleanup EXIT

# Ends the server start_server started (its standard input closes).
stop_server() {
    [ -n "$server" ] || return 0
    exec 3>&-
    wait "$server" 2>/dev/null || true
    server=
}

# Starts bench/server.js (in $here) with the options given, its events in $work/log; sets
# $server, and $pages and $pictures to the origins of its two hosts.
start_node_server() {
    rm -f "$work/hold" "$work/log"
    mkfifo "$work/hold"
    node "$here/server.js" "$@" <"$work/hold" >"$work/log" &
    server=$!
    exec 3>"$work/hold"
    while [ ! -s "$work/log" ]; do sleep 0.05; done
    pages=$(head -n 1 "$work/log" | python3 -c 'import json,sys; print(json.load(sys.stdin)["pages"])')
    pictures=$(head -n 1 "$work/log" | python3 -c 'import json,sys; print(json.load(sys.stdin)["pictures"])')
}

# hyperfine's JSON → the medians, one a line.
medians() {
    python3 -c 'import json,sys; [print(r["median"]) for r in json.load(open(sys.argv[1]))["results"]]' "$1"
}

# A table row from hyperfine's JSON of three commands: the label, their medians and the
# first's ratios to the other two.
ratio_row() {   # LABEL JSON
    python3 -c 'import json,sys; k,z,s=[r["median"] for r in json.load(open(sys.argv[2]))["results"]]; print(f"| {sys.argv[1]} | {k:.3f} s | {z:.3f} s | {s:.3f} s | {k/z:.2f} | {k/s:.2f} |")' "$1" "$2"
}
