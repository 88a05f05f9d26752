#!/usr/bin/env python3
"""Times a command against its peer in interleaved rounds (A B, then B A, …) on equal
terms and prints one table row: the medians of both, the median of the ratios taken
inside each round (A/B, with their range), each side's CPU time and peak memory, and the
load average when the row started and ended. With --log, what the server saw of the last
round's run of each side follows (server_log.py).

    rounds.py --label TEXT --a 'COMMAND' --b 'COMMAND' [--prepare 'COMMAND'] [--prepare-b 'COMMAND'] [--rounds N]
              [--log SERVER_LOG] [--timeline] [--header]

Commands are split as a shell splits words and run without a shell, their output thrown
away; --prepare runs before each run of A (a fresh output folder), --prepare-b before B's. Times are wall-clock
from the start of the process to its end; CPU and peak memory are the kernel's account of
the process (wait4), its children that it waited for included."""
import argparse
import os
import shlex
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import server_log  # noqa: E402


def run(command, log):
    first = sum(1 for _ in open(log)) + 1 if log else 0
    started = time.time()
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    return {'wall': wall, 'cpu': usage.ru_utime + usage.ru_stime, 'rss': usage.ru_maxrss / 1024,
            'status': os.waitstatus_to_exitcode(status), 'log': first, 'started': started}


def main():
    p = argparse.ArgumentParser()
    p.add_argument('--label', required=True)
    p.add_argument('--a', required=True)
    p.add_argument('--b', required=True)
    p.add_argument('--prepare')
    p.add_argument('--prepare-b')
    p.add_argument('--rounds', type=int, default=5)
    p.add_argument('--log')
    p.add_argument('--timeline', action='store_true')
    p.add_argument('--header', action='store_true')
    args = p.parse_args()
    a, b = shlex.split(args.a), shlex.split(args.b)
    prepare_a = shlex.split(args.prepare) if args.prepare else None
    prepare_b = shlex.split(args.prepare_b) if args.prepare_b else None

    def side(command, is_a):
        prepare = prepare_a if is_a else prepare_b
        if prepare:
            subprocess.run(prepare, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        result = run(command, args.log)
        time.sleep(0.2)   # the server's last lines, and a pause between the two
        result['log_end'] = sum(1 for _ in open(args.log)) if args.log else 0
        return result

    load_before = os.getloadavg()[0]
    side(a, True)   # a warm-up of each: caches, the server's first connections
    side(b, False)
    runs_a, runs_b = [], []
    for round_ in range(args.rounds):
        if round_ % 2 == 0:
            ra = side(a, True)
            rb = side(b, False)
        else:
            rb = side(b, False)
            ra = side(a, True)
        runs_a.append(ra)
        runs_b.append(rb)
    load_after = os.getloadavg()[0]

    ratios = [x['wall'] / y['wall'] for x, y in zip(runs_a, runs_b)]
    med = statistics.median
    if args.header:
        print('| work | Korvane | peer | ratio (range) | CPU Korvane / peer | peak memory Korvane / peer | load |')
        print('|---|---|---|---|---|---|---|')
    failed = [r['status'] for r in runs_a + runs_b if r['status'] not in (0,)]
    print(f"| {args.label} | {med(r['wall'] for r in runs_a):.3f} s | {med(r['wall'] for r in runs_b):.3f} s "
          f"| {med(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f}) "
          f"| {med(r['cpu'] for r in runs_a):.3f} / {med(r['cpu'] for r in runs_b):.3f} s "
          f"| {max(r['rss'] for r in runs_a):.0f} / {max(r['rss'] for r in runs_b):.0f} MB "
          f"| {load_before:.1f}–{load_after:.1f} |" + (f" exit statuses {sorted(set(failed))}" if failed else ''),
          flush=True)
    if args.log:
        # From the first request a run sent to the last answer it got, as the server saw it.
        spans_a = [server_log.span(args.log, r['log'], r['log_end']) for r in runs_a]
        spans_b = [server_log.span(args.log, r['log'], r['log_end']) for r in runs_b]
        if all(spans_a) and all(spans_b):
            span_ratios = [x / y for x, y in zip(spans_a, spans_b)]
            print(f"  from the first request to the last answer: {med(spans_a):.0f} ms / {med(spans_b):.0f} ms, "
                  f"ratio {med(span_ratios):.2f} ({min(span_ratios):.2f}–{max(span_ratios):.2f})")
        for name, runs in (('Korvane', runs_a), ('peer', runs_b)):
            print(f"  server, last round, {name}: ", end='', flush=True)
            server_log.report(args.log, runs[-1]['log'], args.timeline, indent='    ', started=runs[-1]['started'],
                              last=runs[-1]['log_end'])


if __name__ == '__main__':
    main()
