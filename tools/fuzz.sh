#!/bin/sh
# Runs each libFuzzer target for a bounded time and sums up its run count.
# usage: tools/fuzz.sh BUILD SECONDS TARGET...
# Each target keeps its corpus in BUILD/fuzz-corpus/TARGET, so a later run goes on from
# there, and writes an input that breaks it to BUILD/fuzz-crashes/.
set -u
build=${1:?usage: fuzz.sh BUILD SECONDS TARGET...}
seconds=${2:?usage: fuzz.sh BUILD SECONDS TARGET...}
shift 2
mkdir -p "$build/fuzz-crashes"
summary=""
failed=0
for target in "$@"; do
    corpus=$build/fuzz-corpus/$target
    mkdir -p "$corpus"
    log=$build/fuzz-$target.log
    echo "== $target: $seconds s"
    "$build/bin/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=16384 \
        -print_final_stats=1 -artifact_prefix="$build/fuzz-crashes/$target-" "$corpus" >"$log" 2>&1
    status=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    tail -n 3 "$log"
    if [ $status -ne 0 ]; then
        failed=1
        summary="$summary$target: FAILED after ${execs:-?} runs, see $log\n"
    else
        summary="$summary$target: ${execs:-?} runs, no failure\n"
    fi
done
printf '\nfuzzing, %s s a target:\n%b' "$seconds" "$summary"
exit $failed
