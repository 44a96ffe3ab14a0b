#!/bin/sh
# Runs a cross-built program under Wine in the test prefix.
# ORVIX_WINEPREFIX and DISPLAY come from tools/with-xvfb.sh.
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${ORVIX_WINEPREFIX:-$here/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
"$here/tools/wine-prefix.sh" "$WINEPREFIX" || exit 1
exec wine "$@"
