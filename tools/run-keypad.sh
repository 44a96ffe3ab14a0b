#!/bin/sh
# make run: starts the keypad of a build under Wine, in that build's own Wine prefix.
# Usage: run-keypad.sh BUILD_DIR [full|plain]   (or VARIANT=plain; full by default)
#
# On a display ($DISPLAY set) the keypad runs until it is closed, and its exit
# code is this script's. The full build starts as a taskbar button.
# Without a display there is nothing to look at, so the keypad runs on a
# private Xvfb for ORVIX_RUN_SECONDS (3), restored when the test probe is
# built, leaves a screenshot in ORVIX_SCREENSHOT (BUILD_DIR/screenshot.png) and
# is ended. ORVIX_RUN_DPI (say 192) runs it at that screen DPI, as Wine's
# LogPixels, put back afterwards: at 144 DPI and above the keypad is drawn at
# twice its size (docs/keypad-2x.png is such a screenshot of the plain build).
build="${1:?usage: run-keypad.sh BUILD_DIR [full|plain]}"
variant="${2:-${VARIANT:-full}}"
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/fixed-addresses.sh"

case "$variant" in
full) exe=Orvix.exe title=Orvane ;;
plain) exe=OrvixPlain.exe title=Orvix ;;
*) echo "run-keypad.sh: unknown variant '$variant' (full or plain)" >&2; exit 2 ;;
esac
if [ ! -f "$build/bin/$exe" ]; then
    echo "run-keypad.sh: $build/bin/$exe is missing; build it first (make build BUILD=$build)" >&2
    exit 1
fi
build=$(cd "$build" && pwd)
# A prefix apart from the tests', so a run never ends their Wine programs.
export ORVIX_WINEPREFIX="${ORVIX_WINEPREFIX:-$build/wineprefix-run}"
export WINEPREFIX="$ORVIX_WINEPREFIX" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ -n "$DISPLAY" ] && [ -z "$ORVIX_RUN_HEADLESS" ]; then
    "$here/tools/wine-prefix.sh" "$WINEPREFIX" || exit 1
    [ "$variant" = full ] && echo "Orvane starts minimized: restore it from its taskbar button." >&2
    exec wine "$build/bin/$exe"
fi

if [ -z "$ORVIX_RUN_HEADLESS" ]; then
    # with-xvfb.sh starts the display and the prefix's Wine, and ends that Wine afterwards.
    ORVIX_RUN_HEADLESS=1 exec "$here/tools/with-xvfb.sh" -p "$ORVIX_WINEPREFIX" "$build" "$0" "$build" "$variant"
fi

shot="${ORVIX_SCREENSHOT:-$build/screenshot.png}"
dpi_key='HKCU\Control Panel\Desktop'
if [ -n "$ORVIX_RUN_DPI" ]; then
    old_dpi=$(wine reg query "$dpi_key" /v LogPixels 2>/dev/null | tr -d '\r' | awk '$1 == "LogPixels" { print $3 }')
    wine reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$ORVIX_RUN_DPI" /f >/dev/null 2>&1
fi
wine "$build/bin/$exe" &
keypad=$!
# The keypad's X window appears once Wine has created and shown the window.
i=0
until window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1) && [ -n "$window" ]; do
    i=$((i + 1))
    if [ $i -gt 300 ] || ! kill -0 $keypad 2>/dev/null; then
        echo "run-keypad.sh: the keypad window did not appear" >&2
        kill $keypad 2>/dev/null
        exit 1
    fi
    sleep 0.1
done
probe="$build/bin/e2e_window_probe.exe"
if [ "$variant" = full ] && [ -f "$probe" ]; then
    # The full build starts minimized and a bare Xvfb has no taskbar: the test
    # probe restores the keypad the way its taskbar button would.
    hwnd=$(printf 'find OrvaneClass\nquit\n' | wine "$probe" | tr -d '\r' | sed -n 's/^ok //p')
    printf 'post %s 112 f120 0\nquit\n' "$hwnd" | wine "$probe" >/dev/null
fi
sleep "${ORVIX_RUN_SECONDS:-3}"
eval "$(xdotool getwindowgeometry --shell "$window")"
import -silent -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shot"
status=$?
kill $keypad 2>/dev/null
wait $keypad 2>/dev/null
if [ -n "$ORVIX_RUN_DPI" ]; then
    if [ -n "$old_dpi" ]; then
        wine reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$((old_dpi))" /f >/dev/null 2>&1
    else
        wine reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1
    fi
fi
[ $status -eq 0 ] && echo "No display: the keypad ran on a private Xvfb; screenshot in $shot"
exit $status
