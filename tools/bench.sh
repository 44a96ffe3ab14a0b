#!/bin/sh
# The keypad's figures: tick cost and leaks (tick_bench), the cost of the
# running program in each pointer state, and its whole cost (program, wineserver
# and X server) above an idle Wine program, next to two floors: a bare window
# with a 30 ms timer, and the same making one changing frame a tick.
# Runs inside tools/with-xvfb.sh. Prints figures; asserts none.
# Usage: bench.sh BUILD_DIR
#   BENCH_KEYPAD=path/Orvix.exe measures another keypad's whole cost;
#   BENCH_WHOLE_ONLY=1 measures only the wakeups and the whole cost;
#   BENCH_WAKEUPS_ONLY=1 stops after the wakeups;
#   BENCH_ROUNDS (3) and BENCH_SECONDS (15) shape the whole-cost runs.
build="$1"
bin="$build/bin"
export WINEPREFIX="$ORVIX_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
hz=$(getconf CLK_TCK)

status=0
probe() { printf '%s\nquit\n' "$1" | wine "$bin/e2e_window_probe.exe" 2>/dev/null | tr -d '\r' | sed -n 2p; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# What a taskbar button does for a minimized window (WM_SYSCOMMAND, SC_RESTORE);
# a minimized keypad draws nothing.
restore() {
    probe "post $1 112 f120 0" >/dev/null
    for i in $(seq 100); do
        probe "info $1" | grep -q ' iconic=0' && return
        sleep 0.1
    done
    echo "  window $1 stayed minimized" >&2
}

# Starts a program (pid) and waits for its window of class $2 (hwnd).
start_program() { # exe class [args]
    program=$1 window_class=$2
    shift 2
    wine "$program" "$@" >/dev/null </dev/null &
    pid=$!
    hwnd=""
    for i in $(seq 100); do
        hwnd=$(probe "find $window_class" | sed -n 's/^ok \([0-9a-fA-F]*\)$/\1/p')
        [ -n "$hwnd" ] && [ "$hwnd" != 0 ] && break
        sleep 0.1
    done
}

# The same, restored: the full build starts minimized.
start_shown() { # exe class [args]
    start_program "$@"
    restore "$hwnd"
}

if [ -z "$BENCH_WHOLE_ONLY$BENCH_WAKEUPS_ONLY" ]; then
echo "== Tick cost and leaks (onAnimationTick on a shown keypad)"
out=$(mktemp)
for variant in full plain; do
    wine "$bin/tick_bench_$variant.exe" 2000 100000 >"$out"
    # It answers 2 when the soak left objects or memory behind.
    [ $? -eq 0 ] || { status=1; echo "  LEAK in the $variant build"; }
    tr -d '\r' <"$out"
done
# The same at scale 2, where each frame reaches the screen enlarged.
wine "$bin/tick_bench_full.exe" 2000 100000 2 >"$out"
[ $? -eq 0 ] || { status=1; echo "  LEAK in the full build at scale 2"; }
tr -d '\r' <"$out"
rm -f "$out"

echo
echo "== Process cost over 10 s of wall time (share of one core, resident memory)"
for exe in Orvix OrvixPlain; do
    start_shown "$bin/$exe.exe" OrvaneClass # the full build starts minimized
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
fi

# The X server: the one tools/with-xvfb.sh started, else the pid in the
# display's lock file. This prefix's wineserver works in a directory named
# after the prefix's device and inode (server-DEV-INODE, in hex).
xserver=${ORVIX_XVFB_PID:-$(tr -d ' ' <"/tmp/.X${DISPLAY#:}-lock" 2>/dev/null)}
server_dir="server-$(stat -c %D "$WINEPREFIX")-$(printf %x "$(stat -c %i "$WINEPREFIX")")"
wineserver_pid=""
for p in /proc/[0-9]*; do
    case "$(cat "$p/comm" 2>/dev/null)" in wineserver*) ;; *) continue ;; esac
    case "$(readlink "$p/cwd")" in */"$server_dir") wineserver_pid=${p#/proc/} ;; esac
done
if [ -z "$wineserver_pid" ] || [ -z "$xserver" ]; then
    echo "  no wineserver or X server found to measure" >&2
    exit 1
fi

rounds=${BENCH_ROUNDS:-3}
seconds=${BENCH_SECONDS:-15}

# CPU ticks of the program, wineserver and the X server over $seconds s, pointer away.
# shown2x: the keypad shown at the size chosen as 2x, stored as the full build reads it.
whole_cost() { # shown|shown2x|minimized exe class [args]
    how=$1
    shift
    [ "$how" = shown2x ] && wine reg add 'HKCU\Software\Velicor\Keys' /v Scale /t REG_DWORD /d 2 /f >/dev/null 2>&1
    if [ "$how" = minimized ]; then start_program "$@"; else start_shown "$@"; fi
    [ "$how" = shown2x ] && wine reg delete 'HKCU\Software\Velicor\Keys' /v Scale /f >/dev/null 2>&1
    xdotool mousemove 1100 900
    sleep 2 # past start-up and the first pointer test
    b1=$(cpu_ticks $pid) b2=$(cpu_ticks $wineserver_pid) b3=$(cpu_ticks $xserver)
    sleep "$seconds"
    a1=$(cpu_ticks $pid) a2=$(cpu_ticks $wineserver_pid) a3=$(cpu_ticks $xserver)
    kill $pid
    wait $pid 2>/dev/null
    echo $((a1 - b1)) $((a2 - b2)) $((a3 - b3))
}

# Voluntary context switches of all of a process's threads: each is a wakeup.
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }

# Wakeups a second of a program over 10 s, pointer away, once settled.
# how: shown|minimized; commands: WM_SYSCOMMANDs (hex) sent first, such as 70
# (scan with a switch) or 60 (type by resting); settle: seconds to wait first.
wakeups_of() { # how settle exe class [args] -- commands
    how=$1 settle=$2 program=$3 window_class=$4
    shift 4
    args="" commands=""
    while [ $# -gt 0 ] && [ "$1" != -- ]; do args="$args $1"; shift; done
    [ "$1" = -- ] && shift
    commands="$*"
    # shellcheck disable=SC2086
    if [ "$how" = minimized ]; then start_program "$program" "$window_class" $args; else start_shown "$program" "$window_class" $args; fi
    for command in $commands; do probe "post $hwnd 112 $command 0" >/dev/null; done
    xdotool mousemove 1100 900
    sleep "$settle"
    before=$(wakeups $pid)
    sleep 10
    after=$(wakeups $pid)
    kill $pid
    wait $pid 2>/dev/null
    # The full build stores the modes it was given: the next row starts clean.
    wine reg delete 'HKCU\Software\Velicor\Keys' /f >/dev/null 2>&1
    awk -v n=$((after - before)) 'BEGIN { printf "%.1f", n / 10 }'
}

echo
echo "== Wakeups a second, pointer away (voluntary context switches of all threads over 10 s)"
# Scan step 0.5 s (200): two passes over the rows, 4.5 s, and the scan pauses.
while IFS='|' read -r name how settle exe class args; do
    # shellcheck disable=SC2086
    printf '  %-48s %5s\n' "$name" "$(wakeups_of "$how" "$settle" "$exe" "$class" $args)"
done <<ROWS
a do-nothing window (no timer)|shown|2|$bin/reference_window.exe|OrvixReference|idle
floor0: a bare 30 ms timer|shown|2|$bin/reference_window.exe|OrvixReference|floor0
floor1: the timer and a whole copy a tick|shown|2|$bin/reference_window.exe|OrvixReference|floor1
plain build shown, typing by clicking|shown|2|$bin/OrvixPlain.exe|OrvaneClass|--
plain build shown, typing by resting|shown|2|$bin/OrvixPlain.exe|OrvaneClass|-- 60
plain build shown, scan paused|shown|7|$bin/OrvixPlain.exe|OrvaneClass|-- 200 70
plain build shown, two switches (nothing stepped)|shown|2|$bin/OrvixPlain.exe|OrvaneClass|-- 330 70
full build minimized, typing by clicking|minimized|2|$bin/Orvix.exe|OrvaneClass|--
full build minimized, typing by resting|minimized|2|$bin/Orvix.exe|OrvaneClass|-- 60
full build minimized, scanning (waits to start)|minimized|2|$bin/Orvix.exe|OrvaneClass|-- 200 70
full build shown: its animation|shown|2|$bin/Orvix.exe|OrvaneClass|--
ROWS
[ -n "$BENCH_WAKEUPS_ONLY" ] && exit $status

echo
echo "== Whole cost, pointer away: program + wineserver + X server, % of one core above idle Wine"
echo "   ($rounds interleaved rounds of $seconds s; median of the rounds)"
keypad_exe="${BENCH_KEYPAD:-$bin/Orvix.exe}"
results=$(mktemp)
for round in $(seq "$rounds"); do
    uptime | sed "s/^/  round $round load:/"
    while IFS='|' read -r name how exe class args; do
        # shellcheck disable=SC2086
        echo "$name $(whole_cost "$how" "$exe" "$class" $args)" >>"$results"
    done <<ROWS
idle|shown|$bin/reference_window.exe|OrvixReference|idle
floor0|shown|$bin/reference_window.exe|OrvixReference|floor0
floor1|shown|$bin/reference_window.exe|OrvixReference|floor1
full-shown|shown|$keypad_exe|OrvaneClass|
full-minimized|minimized|$keypad_exe|OrvaneClass|
plain-shown|shown|$bin/OrvixPlain.exe|OrvaneClass|
floor1-2x|shown|$bin/reference_window.exe|OrvixReference|floor1 2
full-shown-2x|shown2x|$keypad_exe|OrvaneClass|
ROWS
done
awk -v hz="$hz" -v s="$seconds" '
    function median(list, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) {
            t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
        return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
    }
    { n = ++count[$1]; p[$1, n] = $2; w[$1, n] = $3; x[$1, n] = $4; t[$1, n] = $2 + $3 + $4
      if (!($1 in seen)) { seen[$1] = 1; order[++rows] = $1 } }
    END {
        for (r = 1; r <= rows; r++) {
            k = order[r]
            for (i = 1; i <= count[k]; i++) { a[i] = p[k, i]; b[i] = w[k, i]; c[i] = x[k, i]; d[i] = t[k, i] }
            mp[k] = median(a, count[k]); mw[k] = median(b, count[k]); mx[k] = median(c, count[k])
            mt[k] = median(d, count[k])
            # Each round above the idle run of the same round, then the median.
            for (i = 1; i <= count[k]; i++) e[i] = 100 * (t[k, i] - t["idle", i]) / hz / s
            above[k] = median(e, count[k])
        }
        printf "  %-16s %8s %11s %6s %7s %12s\n", "", "program", "wineserver", "X", "total", "above idle"
        for (r = 1; r <= rows; r++) {
            k = order[r]
            printf "  %-16s %7.2f%% %10.2f%% %5.2f%% %6.2f%% %11.2f%%\n", k, 100 * mp[k] / hz / s,
                100 * mw[k] / hz / s, 100 * mx[k] / hz / s, 100 * mt[k] / hz / s, (k == "idle" ? 0 : above[k])
        }
        printf "  full shown / floor1: %.2f;  plain shown - floor0: %+.2f%%;  full minimized - floor0: %+.2f%% of one core\n",
            (above["floor1"] > 0 ? above["full-shown"] / above["floor1"] : 0),
            above["plain-shown"] - above["floor0"], above["full-minimized"] - above["floor0"]
        printf "  at scale 2: full shown / floor1 of 700 x 490: %.2f\n",
            (above["floor1-2x"] > 0 ? above["full-shown-2x"] / above["floor1-2x"] : 0)
    }' "$results"
rm -f "$results"
exit $status
