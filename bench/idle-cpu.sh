#!/bin/sh
# The CPU time an idle main window uses: starts the program on its own Xvfb (the xcb platform,
# so the lock-key lights are readable), waits for it to settle, then reads utime+stime from
# /proc over a quiet stretch, with the times its threads woke up (voluntary context switches).
#
#     bench/idle-cpu.sh build/src/app/zarvok [seconds]
set -eu

program=${1:?usage: idle-cpu.sh PROGRAM [SECONDS]}
seconds=${2:-5}
tick=$(getconf CLK_TCK)
scratch=$(mktemp -d)
trap 'kill "$app" "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT

# Xvfb tells the display it chose on the descriptor given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb=$!
while [ ! -s "$scratch/display" ]; do sleep 0.1; done

DISPLAY=:$(cat "$scratch/display") QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$scratch "$program" &
app=$!
sleep 3

cpu() { awk '{ print $14 + $15 }' "/proc/$app/stat"; }
wakeups() { cat /proc/"$app"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }
cpu0=$(cpu)
wake0=$(wakeups)
sleep "$seconds"
cpu1=$(cpu)
wake1=$(wakeups)
awk -v t="$((cpu1 - cpu0))" -v w="$((wake1 - wake0))" -v hz="$tick" -v s="$seconds" 'BEGIN {
    printf "idle: %.0f ms CPU in %d s (%.2f%% of a core), %d wakeups (%.1f/s)\n",
           t * 1000 / hz, s, t * 100 / hz / s, w, w / s }'
