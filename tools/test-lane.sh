#!/bin/sh
# One lane of the tests: a private Xvfb that never resets, a Wine prefix with
# its own wineserver and Wine's services running. Usage: test-lane.sh DIR PREFIX [TEMPLATE]
# With TEMPLATE, PREFIX is made as a copy of that booted prefix and removed at
# the end. Writes the display to DIR/display, then DIR/ready once all runs,
# or DIR/failed with the reason; the process ids of the X server, the
# wineserver, the desktop's keeper and the window marker are in DIR/NAME.pid.
# Runs until terminated, then ends the lane's programs.
dir="$1" prefix="$2" template="$3"
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$dir" || exit 1
export WINEPREFIX="$prefix" WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
xvfb="" holder="" marker="" keeper="" server=""
stop() {
    trap '' TERM INT
    # The lane's programs hang once their wineserver has gone: say so if it went
    # first (gone, or a zombie that nobody has reaped).
    if [ -n "$server" ]; then
        case "$(cut -d' ' -f3 "/proc/$server/stat" 2>/dev/null)" in
        '' | Z) echo "test-lane.sh: the wineserver of $prefix (pid $server) ended before its lane" >&2 ;;
        esac
    fi
    exec 8>&-
    wineserver -k 2>/dev/null
    [ -n "$holder" ] && kill $holder 2>/dev/null
    [ -n "$marker" ] && kill $marker 2>/dev/null
    [ -n "$xvfb" ] && kill $xvfb 2>/dev/null
    wait
    [ -n "$template" ] && rm -rf "$prefix"
}
trap 'stop; exit 1' TERM INT
fail() {
    echo "$*" >&2
    echo "$*" >"$dir/failed"
    stop
    exit 1
}
copy_template() {
    # Wine's own programs and libraries, 95 % of the bytes, are never written
    # in a test: they are linked, not copied. Every other file is a copy.
    cp -al "$template" "$prefix" && (cd "$template" &&
        find . -type f ! -iname '*.dll' ! -iname '*.exe' ! -iname '*.sys' ! -iname '*.drv' -print0 |
        xargs -0 cp -p --parents --remove-destination -t "$prefix")
}
# Xvfb picks the display itself (-displayfd): a number merely seen free can be
# taken by another run starting at the same moment. -noreset: by default the
# server resets whenever its last client leaves, and a client that connects
# during the reset fails or loses its input (a key typed, a window not found).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display.number" >/dev/null 2>&1 &
xvfb=$!
echo $xvfb >"$dir/xvfb.pid"
if [ -n "$template" ]; then
    # Copied rather than booted: seconds instead of tens of seconds. The shared
    # lock keeps tools/wine-prefix.sh from changing the template meanwhile.
    rm -rf "$prefix"
    { flock -s 9 && copy_template; } 9>>"$template.lock" || fail "cannot copy $template"
else
    "$here/tools/wine-prefix.sh" "$prefix" || fail "cannot make the prefix $prefix"
fi
i=0
until [ -s "$dir/display.number" ]; do
    i=$((i + 1))
    if [ $i -gt 300 ] || ! kill -0 $xvfb 2>/dev/null; then fail "Xvfb did not start"; fi
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$dir/display.number")"
until xdpyinfo >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 300 ] || ! kill -0 $xvfb 2>/dev/null; then fail "Xvfb did not start on $DISPLAY"; fi
    sleep 0.1
done
# The lane lasts as long as this client.
xdotool sleep 1000000 &
holder=$!
# WM_STATE as a window manager sets it, before any window is mapped: Wine
# waits 2 s for it at each hide of a window with a caption (tools/wm-state.py).
python3 "$here/tools/wm-state.py" >"$dir/wm-state" 2>&1 &
marker=$!
i=0
until grep -q '^ready$' "$dir/wm-state" 2>/dev/null; do
    i=$((i + 1))
    if [ $i -gt 300 ] || ! kill -0 $marker 2>/dev/null; then
        fail "tools/wm-state.py did not start on $DISPLAY: $(cat "$dir/wm-state" 2>/dev/null)"
    fi
    sleep 0.1
done
# One wineserver and one set of Wine's services for the lane's whole life:
# started per program they cost seconds, and services started by a test would
# hold its output pipes open. A wineserver is found by its prefix's inode: one
# left by a lane that was killed would serve a new copy that got the same.
wineserver -k 2>/dev/null
wineserver -p
# It works in a directory named after the prefix's device and inode, in hex.
server_dir="server-$(stat -c %D "$prefix")-$(printf %x "$(stat -c %i "$prefix")")"
# The processes of a name (their comm, read without a process of its own each).
named() {
    for p in /proc/[0-9]*; do
        comm=""
        { read -r comm <"$p/comm"; } 2>/dev/null
        case "$comm" in $1) echo "${p#/proc/}" ;; esac
    done
}
servers() {
    for pid in $(named 'wineserver*'); do echo "$pid $(readlink "/proc/$pid/cwd")"; done
}
i=0
while [ -z "$server" ] && [ $i -lt 50 ]; do
    server=$(servers | while read -r pid cwd; do
        case "$cwd" in */"$server_dir") echo "$pid" ;; esac
    done | head -n1)
    [ -n "$server" ] || sleep 0.1
    i=$((i + 1))
done
[ -n "$server" ] || fail "no wineserver works in $server_dir for $prefix; the wineservers: $(servers)"
wine wineboot >/dev/null 2>&1 </dev/null
# Wine closes the desktop a second after the last program has left it, and a
# program that starts meanwhile can find no desktop for its windows: a
# cmd.exe waiting on the lane's pipe keeps it open between two programs.
mkfifo "$dir/keep"
wine cmd.exe <"$dir/keep" >/dev/null 2>&1 &
keeper=$!
exec 8>"$dir/keep"
# The desktop itself, started here by a window of Wine's own: the first program
# to open a window would otherwise start it, and it would hold that program's
# output open, so that ctest waited on a case that had ended.
wine rundll32.exe user32.dll,GetDesktopWindow >/dev/null 2>&1 </dev/null
# A magenta root, set after Wine's desktop has started, so that the rounded
# corners show in screenshots.
xsetroot -solid '#ff00ff'
kill -0 $holder 2>/dev/null || fail "no connection to $DISPLAY"
kill -0 $keeper 2>/dev/null || fail "no cmd.exe to keep the desktop"
kill -0 $marker 2>/dev/null || fail "tools/wm-state.py ended: $(cat "$dir/wm-state")"
echo $server >"$dir/wineserver.pid"
echo $keeper >"$dir/keeper.pid"
echo $marker >"$dir/marker.pid"
# The desktop's process: should it end, every window of the lane goes with it.
desktop=""
for pid in $(named explorer.exe); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" || continue
    { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -q '/desktop' && desktop=$pid
done
[ -n "$desktop" ] || fail "no desktop for $prefix"
echo $desktop >"$dir/desktop.pid"
echo "$DISPLAY" >"$dir/display"
touch "$dir/ready"
wait $holder
stop
