#!/bin/sh
# Makes a Wine prefix once: booted, without the Mono and Gecko installers,
# without the crash dialog. Usage: wine-prefix.sh PREFIX
prefix="$1"
[ -f "$prefix/.orvix-ready" ] && exit 0
mkdir -p "$(dirname "$prefix")"
(
    flock 9
    [ -f "$prefix/.orvix-ready" ] && exit 0
    export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot -i >/dev/null 2>&1 || { echo "wineboot failed for $prefix" >&2; exit 1; }
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.orvix-ready"
) 9>"$prefix.lock"
