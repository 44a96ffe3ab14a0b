#!/bin/sh
# make test: every test under ctest, side by side. Usage:
#   run-tests.sh BUILD_DIR [CTEST OPTION...]   e.g. -L integration, -R e2e.frames
# The entries share ORVIX_TEST_LANES lanes (7), which ctest lends one entry at
# a time (tools/in-lane.sh): a lane boots once for the run, not once an entry.
# An entry leaves its lane as it found it, or fails saying what it left.
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/fixed-addresses.sh"
build=$(cd "${1:?usage: run-tests.sh BUILD_DIR [CTEST OPTION...]}" && pwd) || exit 1
shift
lanes=${ORVIX_TEST_LANES:-7}
# The booted prefix that every lane copies, with what the test programs leave
# in it at their listing run.
programs="$build/tests/gtest-programs"
[ -f "$programs" ] || programs=/dev/null
xargs -d '\n' "$here/tools/wine-prefix.sh" "$build/wineprefix" <"$programs" || exit 1
# What ctest may hand out, as its resource file: lanes 0 to N-1, one test each
# at a time.
mkdir -p "$build/lanes" || exit 1
resources=$(mktemp "$build/lanes/resources.XXXXXX") || exit 1
i=0 list=""
while [ $i -lt "$lanes" ]; do
    list="$list${list:+, }{\"id\": \"$i\", \"slots\": 1}"
    i=$((i + 1))
done
cat >"$resources" <<EOF
{"version": {"major": 1, "minor": 0},
 "local": [{"lanes": [$list]}]}
EOF
# ctest starts once lane 0 is ready, where it lists the GoogleTest programs'
# tests; the other lanes boot meanwhile.
"$here/tools/with-xvfb.sh" -n "$lanes" -f "$build" ctest --test-dir "$build" --output-on-failure \
    --timeout 300 -j "$lanes" --resource-spec-file "$resources" "$@"
status=$?
rm -f "$resources"
# What a red run says stays for reading afterwards.
[ $status -eq 0 ] || echo "Logs: $build/Testing/Temporary/LastTest.log (every entry's output)," \
    "$build/test-output/ (each end-to-end entry's program logs, key logs and screenshots)" >&2
exit $status
