#!/bin/sh
# The keypad's figures: tick cost and leaks (tick_bench), and the cost of the
# running program in each pointer state. Runs inside tools/with-xvfb.sh.
# Usage: bench.sh BUILD_DIR
build="$1"
bin="$build/bin"
export WINEPREFIX="$ORVIX_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
hz=$(getconf CLK_TCK)

echo "== Tick cost and leaks (onAnimationTick on a shown keypad)"
status=0
out=$(mktemp)
for variant in full plain; do
    wine "$bin/tick_bench_$variant.exe" 2000 100000 >"$out"
    # It answers 2 when the soak left objects or memory behind.
    [ $? -eq 0 ] || { status=1; echo "  LEAK in the $variant build"; }
    tr -d '\r' <"$out"
done
rm -f "$out"

probe() { printf '%s\nquit\n' "$1" | wine "$bin/e2e_window_probe.exe" 2>/dev/null | tr -d '\r' | sed -n 2p; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

echo
echo "== Process cost over 10 s of wall time (share of one core, resident memory)"
for exe in Orvix OrvixPlain; do
    wine "$bin/$exe.exe" &
    pid=$!
    hwnd=""
    for i in $(seq 100); do
        hwnd=$(probe "find OrvaneClass" | sed -n 's/^ok \([0-9a-fA-F]*\)$/\1/p')
        [ -n "$hwnd" ] && [ "$hwnd" != 0 ] && break
        sleep 0.1
    done
    probe "show $hwnd 9" >/dev/null # restore: the full build starts minimized
    for state in away body key; do
        case $state in
        away) xdotool mousemove 1100 900 ;;
        body) xdotool mousemove 110 220 ;;
        key) xdotool mousemove 230 200 mousedown 1 ;; # the digit 5, held
        esac
        before=$(cpu_ticks $pid)
        sleep 10
        after=$(cpu_ticks $pid)
        [ $state = key ] && xdotool mouseup 1
        rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
        awk -v e="$exe" -v s="$state" -v t=$((after - before)) -v hz="$hz" -v rss="$rss" \
            'BEGIN { printf "  %-10s %-5s cpu %5.1f%%   resident %6.1f MiB\n", e, s, 100 * t / hz / 10, rss / 1024 }'
    done
    kill $pid
    wait $pid 2>/dev/null
done
exit $status
