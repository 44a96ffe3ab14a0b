#!/bin/sh
# Makes a Wine prefix once: booted, without the Mono and Gecko installers and
# the menu builder (which writes the Linux desktop's menus in the user's home),
# without the crash dialog, and without the game-controller search that Wine's
# HID bus runs through SDL about a thousand times a second for as long as the
# prefix's Wine runs (2 to 3 % of a core per prefix; nothing here needs a
# controller). Usage: wine-prefix.sh PREFIX [PROGRAM...]
# Each PROGRAM, a GoogleTest program, lists its tests in the prefix once after
# each build of it: the integration tests' start-up leaves settings there for
# every later run of the program, and so for every copy of the prefix.
prefix="$1"
shift
# Made by this Wine: the copies of tools/test-lane.sh link its libraries, so no
# copy may find them stale and write them again.
wine=$(wine --version 2>/dev/null)
[ "$(cat "$prefix/.orvix-ready" 2>/dev/null)" = "$wine" ] && [ $# -eq 0 ] && exit 0
mkdir -p "$(dirname "$prefix")" || exit 1
prefix="$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")" # Wine takes no relative one
(
    flock 9
    export WINEPREFIX="$prefix" WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # Nothing of this needs a display; the user's is left alone.
    unset DISPLAY
    if [ ! -f "$prefix/.orvix-ready" ]; then
        wineboot -i >/dev/null 2>&1 || { echo "wineboot failed for $prefix" >&2; exit 1; }
        for setting in 'HKCU\Software\Wine\WineDbg|ShowCrashDialog' \
            'HKLM\System\CurrentControlSet\Services\winebus|Enable SDL'; do
            wine reg add "${setting%|*}" /v "${setting#*|}" /t REG_DWORD /d 0 /f >/dev/null 2>&1 ||
                { echo "wine reg add ${setting%|*} /v ${setting#*|} failed in $prefix" >&2; exit 1; }
        done
        wineserver -w
    elif [ "$(cat "$prefix/.orvix-ready")" != "$wine" ]; then
        wineboot -u >/dev/null 2>&1 || { echo "wineboot -u failed for $prefix" >&2; exit 1; }
        wineserver -w
    fi
    echo "$wine" >"$prefix/.orvix-ready"
    listed=""
    for program; do
        stamp="$prefix/.orvix-listed-$(basename "$program")"
        [ -f "$stamp" ] && [ ! "$program" -nt "$stamp" ] && continue
        wine "$program" --gtest_list_tests >"$prefix.listing" 2>&1 </dev/null || {
            echo "$program could not list its tests in $prefix (ended with $?):" >&2
            tail -n 20 "$prefix.listing" >&2
            exit 1
        }
        touch "$stamp"
        listed=1
    done
    rm -f "$prefix.listing"
    # The registry is on disk once the wineserver has ended.
    [ -n "$listed" ] && wineserver -w
    exit 0
) 9>"$prefix.lock"
