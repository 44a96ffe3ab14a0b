#!/bin/sh
# Runs a command with a private Xvfb on a display number of its own
# and a Wine prefix of its own. Usage: with-xvfb.sh BUILD_DIR COMMAND...
build="$1"; shift
here=$(cd "$(dirname "$0")/.." && pwd)
# Xvfb picks the display itself (-displayfd): a number merely seen free can be
# taken by another run starting at the same moment.
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
xvfb=$!
export ORVIX_XVFB_PID=$xvfb # the X server, for the figures of tools/bench.sh
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -f "$numfile"' EXIT INT TERM
i=0
until [ -s "$numfile" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 $xvfb 2>/dev/null; then echo "Xvfb did not start" >&2; exit 1; fi
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$numfile")"
export ORVIX_XVFB_PID=$xvfb # the bench counts the X server's time too
until xdpyinfo >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 $xvfb 2>/dev/null; then echo "Xvfb did not start on $DISPLAY" >&2; exit 1; fi
    sleep 0.1
done
export ORVIX_WINEPREFIX="${ORVIX_WINEPREFIX:-$(cd "$build" && pwd)/wineprefix}"
"$here/tools/wine-prefix.sh" "$ORVIX_WINEPREFIX" || exit 1
# One wineserver and one set of Wine's own services for the whole run: started
# per program they cost seconds, and services started under ctest would hold
# its output pipes open.
WINEPREFIX="$ORVIX_WINEPREFIX" wineserver -p
WINEPREFIX="$ORVIX_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    wine wineboot >/dev/null 2>&1 </dev/null
# A magenta root, set after Wine's desktop has started, so that the rounded
# corners show in screenshots.
xsetroot -solid '#ff00ff'
"$@"
status=$?
WINEPREFIX="$ORVIX_WINEPREFIX" wineserver -k 2>/dev/null
exit $status
