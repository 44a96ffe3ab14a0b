#!/bin/sh
# Runs a cross-built program under Wine in a test prefix: in the lane that
# ctest lends the test (RESOURCE_GROUPS lanes:1, read back from
# CTEST_RESOURCE_GROUP_0_LANES, "id:N,slots:1") among those of ORVIX_LANES,
# else in ORVIX_WINEPREFIX on DISPLAY; all of them from tools/with-xvfb.sh.
# Under ctest alone the program gets a lane of its own.
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "$CTEST_RESOURCE_GROUP_0_LANES" ]; then
    lane=${CTEST_RESOURCE_GROUP_0_LANES#id:}
    lane="${ORVIX_LANES:?ctest lends lanes, but tools/with-xvfb.sh made none}/${lane%%,*}"
    DISPLAY=$(cat "$lane/display") || exit 1
    export DISPLAY ORVIX_WINEPREFIX="$lane/prefix"
elif [ -z "$ORVIX_WINEPREFIX" ]; then
    # The program is BUILD/bin/NAME.exe.
    exec "$here/tools/with-xvfb.sh" "$(dirname "$(dirname "$1")")" "$0" "$@"
fi
export WINEPREFIX="$ORVIX_WINEPREFIX"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
exec wine "$@"
