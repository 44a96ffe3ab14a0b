#!/bin/sh
# Runs a cross-built program under Wine in a test lane (tools/in-lane.sh): the
# one ctest lends the test, else the one the caller is in, else a lane of its
# own. The program is BUILD/bin/NAME.exe.
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/fixed-addresses.sh"
exec "$here/tools/in-lane.sh" "$(dirname "$(dirname "$1")")" sh -c '
export WINEPREFIX="$ORVIX_WINEPREFIX" WINEDEBUG="${WINEDEBUG:--all,err+all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# English whatever the locale: Wine takes the display language from it.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
exec wine "$@"' wine-run.sh "$@"
