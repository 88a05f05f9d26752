#!/usr/bin/env python3
"""What bench/server.js saw of one command: requests, connections, TLS handshakes (full
and resumed) and how many requests were in flight at once, per host and over time.

    server_log.py LOG FIRST_LINE [--timeline]

reads the events of LOG from line FIRST_LINE on (1-based), prints one summary line, and
with --timeline the requests in flight every 25 ms ("pages+pictures")."""
import json
import sys


def main():
    path, first = sys.argv[1], int(sys.argv[2])
    with open(path) as log:
        events = [json.loads(line) for n, line in enumerate(log, 1) if n >= first and line.strip()]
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
    if '--timeline' in sys.argv:
        cells = []
        for t in range(begin, end + 25, 25):
            counts = [sum(1 for r in requests if r['host'] == host and r['start'] <= t < r['end'])
                      for host in ('pages', 'pictures')]
            cells.append(f"{counts[0]}+{counts[1]}")
        for row in range(0, len(cells), 16):
            print(f"  {begin + row * 25:6d} ms  " + ' '.join(f"{c:>5}" for c in cells[row:row + 16]))


if __name__ == '__main__':
    main()
