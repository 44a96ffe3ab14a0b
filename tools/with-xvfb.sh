#!/bin/sh
# Runs a command beside lanes of its own (tools/test-lane.sh): each a private
# Xvfb and a Wine prefix with its own wineserver, so that no program of one
# lane sees another lane's windows, focus, pointer or registry.
# Usage: with-xvfb.sh [-n LANES] [-f] [-p PREFIX] BUILD_DIR COMMAND...
# A lane's prefix is a fresh copy of the build's booted prefix (BUILD_DIR/wineprefix),
# removed afterwards; -p runs the one lane in PREFIX itself and keeps it.
# The command gets lane 0 as DISPLAY and ORVIX_WINEPREFIX (ORVIX_XVFB_PID is
# its X server), and ORVIX_LANES, the folder that holds lane N as N/display
# and N/prefix for a runner that hands the lanes out (tools/in-lane.sh). It
# starts once every lane is ready; with -f once lane 0 is, the others still
# booting (tools/in-lane.sh waits for each).
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/fixed-addresses.sh"
count=1 prefix="" wait_for=""
while getopts n:fp: option; do
    case $option in
    n) count=$OPTARG ;;
    f) wait_for=1 ;;
    p) prefix=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ -n "$prefix" ] && [ "$count" -ne 1 ] && { echo "with-xvfb.sh: -p gives one lane only" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 1
shift
template="$build/wineprefix"
if [ -z "$prefix" ]; then
    "$here/tools/wine-prefix.sh" "$template" || exit 1
fi
mkdir -p "$build/lanes" || exit 1
lanes=$(mktemp -d "$build/lanes/run.XXXXXX") || exit 1
pids=""
finish() {
    for pid in $pids; do kill $pid 2>/dev/null; done
    for pid in $pids; do wait $pid 2>/dev/null; done
    rm -rf "$lanes"
}
trap 'finish; exit 1' INT TERM
i=0
while [ $i -lt "$count" ]; do
    if [ -n "$prefix" ]; then
        "$here/tools/test-lane.sh" "$lanes/$i" "$prefix" &
    else
        "$here/tools/test-lane.sh" "$lanes/$i" "$lanes/$i/prefix" "$template" &
    fi
    pids="$pids $!"
    i=$((i + 1))
done
# The lanes start side by side; each is ready once its Wine runs.
i=0 tries=0
while [ $i -lt "${wait_for:-$count}" ]; do
    if [ -f "$lanes/$i/ready" ]; then
        i=$((i + 1))
        continue
    fi
    tries=$((tries + 1))
    for pid in $pids; do kill -0 $pid 2>/dev/null || tries=9999; done
    if [ $tries -gt 3000 ]; then
        echo "with-xvfb.sh: the lanes did not start: $(cat "$lanes"/*/failed 2>/dev/null)" >&2
        finish
        exit 1
    fi
    sleep 0.1
done
export ORVIX_LANES="$lanes"
export DISPLAY="$(cat "$lanes/0/display")"
export ORVIX_WINEPREFIX="${prefix:-$lanes/0/prefix}"
export ORVIX_XVFB_PID="$(cat "$lanes/0/xvfb.pid")" # the bench counts the X server's time too
"$@"
status=$?
finish
exit $status
