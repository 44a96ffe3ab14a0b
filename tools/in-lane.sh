#!/bin/sh
# Runs a command in a test lane (tools/test-lane.sh): the one ctest lends the
# test (RESOURCE_GROUPS lanes:1, read back from CTEST_RESOURCE_GROUP_0_LANES,
# "id:N,slots:1") among those of ORVIX_LANES; else the lane the caller is in
# already (ORVIX_WINEPREFIX on DISPLAY, inside tools/with-xvfb.sh); else a
# lane of its own. The command gets DISPLAY, ORVIX_WINEPREFIX, ORVIX_XVFB_PID
# and ORVIX_LANE (the lane's folder, when it is one of ORVIX_LANES). In a lent
# lane, a key or button the command leaves held down fails it; the command
# ends with this script (TERM, INT, HUP).
# Usage: in-lane.sh BUILD_DIR COMMAND...
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/fixed-addresses.sh"
build="${1:?usage: in-lane.sh BUILD_DIR COMMAND...}"
shift
if [ -z "$CTEST_RESOURCE_GROUP_0_LANES" ]; then
    [ -n "$ORVIX_WINEPREFIX" ] && [ -n "$DISPLAY" ] && exec "$@"
    exec "$here/tools/with-xvfb.sh" "$build" "$@"
fi
id=${CTEST_RESOURCE_GROUP_0_LANES#id:}
id=${id%%,*}
lane="${ORVIX_LANES:?ctest lends lanes, but tools/with-xvfb.sh made none}/$id"
# The lanes boot side by side with the first tests: wait for this one.
i=0
until [ -f "$lane/ready" ]; do
    i=$((i + 1))
    if [ -f "$lane/failed" ] || [ $i -gt 1200 ]; then
        echo "in-lane.sh: lane $id did not start: $(cat "$lane/failed" 2>/dev/null)" >&2
        exit 1
    fi
    sleep 0.05
done
# A lane whose X server, wineserver, desktop, desktop keeper or window marker
# has ended would fail its tests in ways that point elsewhere: say so instead.
for part in xvfb wineserver desktop keeper marker; do
    pid=$(cat "$lane/$part.pid" 2>/dev/null)
    case "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null)" in
    '' | Z)
        echo "in-lane.sh: lane $id is broken: its $part (pid $pid) has ended" >&2
        exit 1
        ;;
    esac
done
DISPLAY=$(cat "$lane/display") || exit 1
export DISPLAY ORVIX_WINEPREFIX="$lane/prefix" ORVIX_XVFB_PID="$(cat "$lane/xvfb.pid")" ORVIX_LANE="$lane"
# Not exec'd, to look at the lane after it: what ends this script ends the command.
"$@" <&0 &
child=$!
trap 'kill -TERM $child 2>/dev/null' TERM INT HUP
status=""
while [ -z "$status" ] || kill -0 $child 2>/dev/null; do
    wait $child
    status=$?
done
trap - TERM INT HUP
# A key or button left held down would go on typing into the next test here:
# it is let go, and the test that left it fails for it.
held=$(python3 "$here/tools/lane-input.py") || exit 1
if [ -n "$held" ]; then
    echo "in-lane.sh: the test left held down on lane $id:" $held >&2
    [ $status -eq 0 ] && status=1
fi
exit $status
