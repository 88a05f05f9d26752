#!/bin/sh
# Runs Korvane under a virtual X display with a window manager (openbox, which draws the
# title bars and carries out the maximising) and writes a picture of its window as a
# seller meets it after ②解析: pictures in the image list, the count box open.
# usage: tools/screenshot.sh BIN OUT.png [maximised]
#   without "maximised": the window at the size a first start opens it with, on a
#   1280×800 screen; with it: the window maximised on a 1600×1000 screen (each times
#   QT_SCALE_FACTOR when that is set).
set -eu
bin=${1:?usage: screenshot.sh BIN OUT.png [maximised]}
out=${2:?usage: screenshot.sh BIN OUT.png [maximised]}
mode=${3:-}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
rm -f "$out"

for tool in xvfb-run openbox xprop; do
    command -v $tool >/dev/null 2>&1 || { echo "screenshot: $tool is missing (make deps)" >&2; exit 1; }
done

# Under QT_SCALE_FACTOR the screen grows with it: the window meets the room it has at 1×.
scaled() { awk -v w="$1" -v h="$2" -v s="${QT_SCALE_FACTOR:-1}" 'BEGIN { if (s < 1) s = 1; printf "%dx%d", w * s, h * s }'; }
screen=$(scaled 1280 800)
if [ "$mode" = maximised ]; then
    screen=$(scaled 1600 1000)
    export KORVANE_SCREENSHOT_MAXIMISED=1
fi

# A first start: no window size or save root kept from the user's own runs. The build
# settings file stays the user's.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
if [ -z "${KORVANE_CONFIG:-}" ] && [ -f "${XDG_CONFIG_HOME:-$HOME/.config}/Korvane/korvane.ini" ]; then
    export KORVANE_CONFIG="${XDG_CONFIG_HOME:-$HOME/.config}/Korvane/korvane.ini"
fi
export XDG_CONFIG_HOME="$config"

# The program grabs the screen a few seconds after its window shows, then ends itself.
export KORVANE_SCREENSHOT="$out"
export QT_QPA_PLATFORM=xcb
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu --no-sandbox --disable-background-networking --disable-component-update}"
export LIBGL_ALWAYS_SOFTWARE=1

# On the virtual display: the window manager first, the program once it manages windows.
timeout 90 xvfb-run -a -s "-screen 0 ${screen}x24 -nolisten tcp" sh -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
        tries=$((tries + 1))
        [ $tries -le 100 ] || { echo "screenshot: openbox did not start" >&2; kill $wm; exit 1; }
        sleep 0.1
    done
    "$0"
    status=$?
    kill $wm 2>/dev/null
    exit $status' "$bin" || {
    echo "screenshot: the program did not finish cleanly" >&2; exit 1; }
[ -s "$out" ] || { echo "screenshot: no picture written" >&2; exit 1; }
echo "screenshot: $out"
