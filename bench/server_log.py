#!/usr/bin/env python3
"""What bench/server.js saw of one command: requests, connections, TLS handshakes (full
and resumed) and how many requests were in flight at once, per host and over time.

    server_log.py LOG FIRST_LINE [--timeline]

reads the events of LOG from line FIRST_LINE on (1-based), prints one summary line, and
with --timeline the requests in flight every 25 ms ("pages+pictures")."""
import json
import sys


def span(path, first, last):
    """Milliseconds from the first request of lines `first` to `last` (1-based, inclusive)
    to the last answer among them; 0 when there was none."""
    with open(path) as log:
        events = [json.loads(line) for n, line in enumerate(log, 1) if max(first, 2) <= n <= last and line.strip()]
    requests = [e for e in events if 'path' in e]
    return max(r['end'] for r in requests) - min(r['start'] for r in requests) if requests else 0


def report(path, first, timeline=False, indent='  ', started=None, last=None):
    """`started`: when the command started (seconds since 1970), to tell how long after it
    the first request and the first TLS handshake reached the server."""
    with open(path) as log:
        lines = [json.loads(line) for line in log if line.strip()]
    epoch = lines[0].get('epoch', 0) if lines else 0
    events = lines[max(first - 1, 1):last]
    requests = [e for e in events if 'path' in e]
    handshakes = [e for e in events if 'tls' in e]
    connections = {(e['host'], e['connection']) for e in requests}
    if not requests:
        print('no requests')
        return
    begin = min(r['start'] for r in requests)
    end = max(r['end'] for r in requests)

    def most_at_once(host):
        edges = sorted([(r['start'], 1) for r in requests if r['host'] == host]
                       + [(r['end'], -1) for r in requests if r['host'] == host], key=lambda x: (x[0], x[1]))
        now = best = 0
        for _, step in edges:
            now += step
            best = max(best, now)
        return best

    per_host = {host: sum(1 for r in requests if r['host'] == host) for host in ('pages', 'pictures')}
    conns = {host: sum(1 for c in connections if c[0] == host) for host in ('pages', 'pictures')}
    print(f"requests {len(requests)} (pages {per_host['pages']}, pictures {per_host['pictures']}), "
          f"connections {len(connections)} (pages {conns['pages']}, pictures {conns['pictures']}), "
          f"TLS handshakes {len(handshakes)} ({sum(1 for h in handshakes if h['resumed'])} resumed), "
          f"most in flight: pages {most_at_once('pages')}, pictures {most_at_once('pictures')}, "
          f"served from {begin} to {end} ms")
    if started is not None and epoch:
        since = started * 1000 - epoch
        tls = [h['at'] for h in handshakes if 'at' in h]
        print(f"{indent}first request {begin - since:.0f} ms after the start"
              + (f", first TLS handshake done {min(tls) - since:.0f} ms after it" if tls else '')
              + f", last answer {end - since:.0f} ms after it")
    if timeline:
        cells = []
        for t in range(begin, end + 25, 25):
            counts = [sum(1 for r in requests if r['host'] == host and r['start'] <= t < r['end'])
                      for host in ('pages', 'pictures')]
            cells.append(f"{counts[0]}+{counts[1]}")
        for row in range(0, len(cells), 16):
            print(f"{indent}{begin + row * 25:6d} ms  " + ' '.join(f"{c:>5}" for c in cells[row:row + 16]))


if __name__ == '__main__':
    report(sys.argv[1], int(sys.argv[2]), '--timeline' in sys.argv)
