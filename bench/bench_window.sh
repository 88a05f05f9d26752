#!/bin/sh
# The window's start against a bare browser window (bench_bare_window: a QWebEngineView
# set up as Korvane's is), each started in turn on a display of its own (Xvfb, no window
# manager) with a fresh home folder: milliseconds from the start to the window being
# mapped and to the first drawing into it, as the X server sees them
# (bench/window_timing.py), in interleaved rounds, with the ratios taken inside each
# round, peak memory and the load average.
#   bench/bench_window.sh [BUILD_DIR] [ROUNDS]
set -eu
build=$(cd "${1:-build}" && pwd)
rounds=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
display=:$((90 + $$ % 9))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox --disable-background-networking --disable-component-update"
python3 - "$build" "$work" "$rounds" "$here/window_timing.py" <<'PY'
import json, os, shutil, statistics, subprocess, sys
build, work, rounds, timing = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
def once(command):
    home = os.path.join(work, 'home')
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(home)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + '/.config', XDG_CACHE_HOME=home + '/.cache',
               XDG_DATA_HOME=home + '/.local/share')
    out = subprocess.run(['python3', timing] + command, env=env, cwd=home, capture_output=True, text=True).stdout
    return json.loads(out)
korvane = [os.path.join(build, 'bin', 'korvane')]
bare = [os.path.join(build, 'bin', 'bench_bare_window')]
load = os.getloadavg()[0]
once(korvane); once(bare)   # a warm-up of each
a, b = [], []
for r in range(rounds):
    pair = (once(korvane), once(bare)) if r % 2 == 0 else tuple(reversed((once(bare), once(korvane))))
    a.append(pair[0]); b.append(pair[1])
med = statistics.median
print('| window start | Korvane | bare QWebEngineView | ratio (range) | peak memory Korvane / bare | load |')
print('|---|---|---|---|---|---|')
for key, what in (('mapped', 'start → mapped'), ('painted', 'start → first paint')):
    pairs = [(x[key], y[key]) for x, y in zip(a, b) if x[key] and y[key]]
    ratios = [x / y for x, y in pairs]
    print(f"| {what} | {med(p[0] for p in pairs):.0f} ms | {med(p[1] for p in pairs):.0f} ms "
          f"| {med(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f}) "
          f"| {max(x['rss'] for x in a)} / {max(y['rss'] for y in b)} MB | {load:.1f}–{os.getloadavg()[0]:.1f} |")
PY
