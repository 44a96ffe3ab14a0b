#!/bin/sh
# The keypad's figures: tick cost and leaks (tick_bench), the cost of the
# running program in each pointer state, and its whole cost (program, wineserver
# and X server) next to a reference window that makes the same number of copies.
# Runs inside tools/with-xvfb.sh.
# Usage: bench.sh BUILD_DIR
#   BENCH_KEYPAD=path/Orvix.exe measures another keypad's whole cost;
#   BENCH_WHOLE_ONLY=1 measures only the whole cost.
build="$1"
bin="$build/bin"
export WINEPREFIX="$ORVIX_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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

# Starts a program (pid), waits for its window of class $2 (hwnd) and restores it.
start_shown() { # exe class [args]
    program=$1 window_class=$2
    shift 2
    wine "$program" "$@" >/dev/null &
    pid=$!
    hwnd=""
    for i in $(seq 100); do
        hwnd=$(probe "find $window_class" | sed -n 's/^ok \([0-9a-fA-F]*\)$/\1/p')
        [ -n "$hwnd" ] && [ "$hwnd" != 0 ] && break
        sleep 0.1
    done
    restore "$hwnd"
}

if [ -z "$BENCH_WHOLE_ONLY" ]; then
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
xserver=${ORVIX_XVFB_PID:-$(tr -d ' ' <"/tmp/.X${DISPLAY#:}-lock")}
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

# CPU seconds of the program, wineserver and the X server over 15 s, pointer away.
whole_cost() { # exe class [args]
    exe=$1 class=$2
    shift 2
    start_shown "$exe" "$class" "$@"
    xdotool mousemove 1100 900
    sleep 2 # past start-up and the first pointer test
    b1=$(cpu_ticks $pid) b2=$(cpu_ticks $wineserver_pid) b3=$(cpu_ticks $xserver)
    sleep 15
    a1=$(cpu_ticks $pid) a2=$(cpu_ticks $wineserver_pid) a3=$(cpu_ticks $xserver)
    kill $pid
    wait $pid 2>/dev/null
    awk -v p=$((a1 - b1)) -v w=$((a2 - b2)) -v x=$((a3 - b3)) -v hz="$hz" \
        'BEGIN { printf "%.2f %.2f %.2f %.2f\n", p / hz, w / hz, x / hz, (p + w + x) / hz }'
}

echo
echo "== Whole cost over 15 s, pointer away: CPU seconds of program + wineserver + X server"
uptime | sed 's/^/  load:/'
keypad_exe="${BENCH_KEYPAD:-$bin/Orvix.exe}"
idle=$(whole_cost "$bin/reference_window.exe" OrvixReference idle)
reference=$(whole_cost "$bin/reference_window.exe" OrvixReference)
keypad=$(whole_cost "$keypad_exe" OrvaneClass)
for row in "idle Wine (a window, no timer):$idle" "reference (30 ms, 1 + 14 copies):$reference" \
    "keypad ($(basename "$keypad_exe")):$keypad"; do
    echo "${row#*:}" | awk -v name="${row%%:*}" \
        '{ printf "  %-34s program %5.2f  wineserver %5.2f  X %5.2f  total %5.2f s\n", name, $1, $2, $3, $4 }'
done
echo "$idle $reference $keypad" | awk '{ i = $4; r = $8 - i; k = $12 - i
    printf "  above idle Wine: reference %.2f s, keypad %.2f s; ratio %.2f\n", r, k, (r > 0 ? k / r : 0) }'

# At scale 2: the keypad at 192 DPI next to a 700 x 490 window showing one whole
# copy per tick. The prefix's DPI is put back afterwards.
echo
echo "== Whole cost at scale 2 over 15 s, pointer away"
dpi_key='HKCU\Control Panel\Desktop'
old_dpi=$(wine reg query "$dpi_key" /v LogPixels 2>/dev/null | tr -d '\r' | awk '$1 == "LogPixels" { print $3 }')
wine reg add "$dpi_key" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
reference2=$(whole_cost "$bin/reference_window.exe" OrvixReference one-copy 2)
keypad2=$(whole_cost "$keypad_exe" OrvaneClass)
if [ -n "$old_dpi" ]; then
    wine reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$((old_dpi))" /f >/dev/null 2>&1
else
    wine reg delete "$dpi_key" /v LogPixels /f >/dev/null 2>&1
fi
for row in "reference 700 x 490 (one copy a tick):$reference2" \
    "keypad at scale 2 ($(basename "$keypad_exe")):$keypad2"; do
    echo "${row#*:}" | awk -v name="${row%%:*}" \
        '{ printf "  %-40s program %5.2f  wineserver %5.2f  X %5.2f  total %5.2f s\n", name, $1, $2, $3, $4 }'
done
echo "$idle $reference2 $keypad2" | awk '{ i = $4; r = $8 - i; k = $12 - i
    printf "  above idle Wine: reference %.2f s, keypad %.2f s; ratio %.2f\n", r, k, (r > 0 ? k / r : 0) }'
exit $status
