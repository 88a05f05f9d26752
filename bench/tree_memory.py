#!/usr/bin/env python3
"""Runs a command and measures it with every process it starts: the wall time, the peak
of the memory of the whole process tree (the sum of each process's proportional set size,
so pages shared between processes count once; and the sum of their resident sizes), and
the most processes at once of each name. Samples every 20 ms.
    tree_memory.py COMMAND [ARG...]   → one JSON line on stdout
"""
import json
import os
import subprocess
import sys
import time


def children_of():
    parents = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as f:
                stat = f.read()
        except OSError:
            continue
        # The name is in parentheses and may hold spaces; the parent follows the state.
        fields = stat[stat.rindex(')') + 2:].split()
        parents.setdefault(int(fields[1]), []).append(int(entry))
    return parents


def tree(root):
    parents = children_of()
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(parents.get(pid, []))
    return found


def memory_of(pid):
    """(PSS, RSS) in kB, and the name; None when it is gone."""
    try:
        with open(f'/proc/{pid}/smaps_rollup') as f:
            values = {line.split(':')[0]: int(line.split()[1]) for line in f if line.split()[-1:] == ['kB']}
        with open(f'/proc/{pid}/comm') as f:
            name = f.read().strip()
    except (OSError, ValueError, IndexError):
        return None
    return values.get('Pss', 0), values.get('Rss', 0), name


start = time.monotonic()
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
peak_pss = peak_rss = 0
most = {}
while child.poll() is None:
    pss = rss = 0
    names = {}
    for pid in tree(child.pid):
        m = memory_of(pid)
        if m:
            pss += m[0]
            rss += m[1]
            names[m[2]] = names.get(m[2], 0) + 1
    peak_pss, peak_rss = max(peak_pss, pss), max(peak_rss, rss)
    for name, n in names.items():
        most[name] = max(most.get(name, 0), n)
    time.sleep(0.02)
print(json.dumps({'seconds': round(time.monotonic() - start, 3), 'status': child.returncode,
                  'peak_pss_mb': round(peak_pss / 1024), 'peak_rss_mb': round(peak_rss / 1024), 'processes': most}))
