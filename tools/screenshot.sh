#!/bin/sh
# Runs Korvane under a virtual X display and writes a picture of its window.
# usage: tools/screenshot.sh BIN OUT.png
set -eu
bin=${1:?usage: screenshot.sh BIN OUT.png}
out=${2:?usage: screenshot.sh BIN OUT.png}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
rm -f "$out"

command -v xvfb-run >/dev/null 2>&1 || { echo "screenshot: xvfb-run is missing (make deps)" >&2; exit 1; }

# The program grabs the screen a few seconds after its window shows, then ends itself.
export KORVANE_SCREENSHOT="$out"
export QT_QPA_PLATFORM=xcb
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --no-sandbox --disable-background-networking --disable-component-update}"
export LIBGL_ALWAYS_SOFTWARE=1

timeout 90 xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$bin" || {
    echo "screenshot: the program did not finish cleanly" >&2; exit 1; }
[ -s "$out" ] || { echo "screenshot: no picture written" >&2; exit 1; }
echo "screenshot: $out"
