#!/usr/bin/env bash
# Measures how much CPU the Standalone app takes while its window sits idle, and while the tape
# plays: starts the built app on a virtual X screen (software OpenGL, no GPU) with a fresh
# temporary HOME and XDG folders, waits for its window to settle, then reads the process's CPU time
# (utime + stime from /proc/<pid>/stat) over a span of seconds and prints it in cores, with the
# busiest threads. Then it presses Play with xdotool (installed through apt when missing) and
# measures again.
#
#   bench/idle_cpu.sh [seconds] [app]
#
# The defaults: 20 seconds each, build/Spoolwick_artefacts/Release/Standalone/Spoolwick.
# SPOOLWICK_BENCH_NO_AUDIO=1 opens no audio device (the window's own cost; the tape cannot play).
#
# Audio: a virtual screen has no sound card, and ALSA's null device takes samples as fast as they
# come (the audio thread would spin). The temporary HOME's ALSA configuration makes the default
# device a file device that pipes 16-bit stereo at 44.1 kHz into a small reader taking it at the
# real-time rate, so the audio thread runs as it would with a sound card and the tape moves.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
app=$(realpath "${2:-build/Spoolwick_artefacts/Release/Standalone/Spoolwick}")
settleSeconds=${SPOOLWICK_SETTLE_SECONDS:-8}
screen=1920x1080x24

# The centre of the Play key at scale 1 (the Standalone shifts the keys 18 pixels left of the
# plug-in's), from the main area's left edge and bottom (its height is 650, the key's top 417): the
# editor sits at the window's bottom-left corner, inside the window's border.
playFromLeft=663
playFromBottom=$(( 650 - 417 - 15 ))

[ -x "$app" ] || { echo "no app at $app (build it first)" >&2; exit 1; }
for tool in Xvfb xdotool; do
    if ! command -v "$tool" > /dev/null; then
        package=$([ "$tool" = Xvfb ] && echo xvfb || echo xdotool)
        echo "installing $package" >&2
        sudo=$([ "$(id -u)" = 0 ] || echo sudo)
        $sudo apt-get install -y "$package" > /dev/null
    fi
done

tmp=$(mktemp -d /tmp/spoolwick-idle-cpu.XXXXXX)
xvfbPid= appPid=
cleanup() {
    [ -n "$appPid" ] && kill "$appPid" 2> /dev/null && wait "$appPid" 2> /dev/null || true
    [ -n "$xvfbPid" ] && kill "$xvfbPid" 2> /dev/null && wait "$xvfbPid" 2> /dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share \
       XDG_CACHE_HOME=$tmp/home/.cache XDG_STATE_HOME=$tmp/home/.local/state XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset SPOOLWICK_ROOT

# The real-time reader of the audio pipe: 44100 frames of 2 x 16 bits a second.
cat > "$tmp/pace.py" << 'EOF'
import fcntl, os, time
bytesPerSecond = 44100 * 2 * 2
try:
    fcntl.fcntl(0, 1031, 16384)  # F_SETPIPE_SZ: about 90 ms of audio in flight
except OSError:
    pass
start, total = time.monotonic(), 0
while True:
    data = os.read(0, 1764)
    if not data:
        break
    total += len(data)
    ahead = total / bytesPerSecond - (time.monotonic() - start)
    if ahead > 0:
        time.sleep(ahead)
EOF
if [ "${SPOOLWICK_BENCH_NO_AUDIO:-0}" = 1 ]; then
    # No audio device at all (a default that cannot open): what the window alone costs.
    echo 'pcm.!default { type hw; card 99 }' > "$HOME/.asoundrc"
else
cat > "$HOME/.asoundrc" << EOF
pcm.!default {
    type plug
    slave { pcm "paced"; format S16_LE; rate 44100; channels 2 }
}
pcm.paced {
    type file
    slave.pcm "null"
    file "| exec python3 $tmp/pace.py"
    format "raw"
}
EOF
fi

# A virtual screen of our own; -displayfd tells which display number it took.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3> "$tmp/display" 2> "$tmp/xvfb.log" &
xvfbPid=$!
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 "$tmp/display")

"$app" > "$tmp/app.log" 2>&1 &
appPid=$!

window=$(timeout 60 xdotool search --sync --onlyvisible --name Spoolwick | head -n 1)
[ -n "$window" ] || { echo "the app's window did not appear" >&2; cat "$tmp/app.log" >&2; exit 1; }
sleep "$settleSeconds"

ticks=$(getconf CLK_TCK)
# utime + stime of a /proc stat file; the name in parentheses may hold spaces, so the fields are
# counted after it.
cpuTicks() { sed 's/^.*) //' "$1" | awk '{ print $12 + $13 }'; }

# Prints the process's CPU over the span in cores, then its busiest threads.
measure() {
    local label=$1
    declare -A before
    for task in /proc/$appPid/task/*; do
        before[$task]=$(cpuTicks "$task/stat" 2> /dev/null || echo 0)
    done
    local start end startTime endTime
    start=$(cpuTicks "/proc/$appPid/stat")
    startTime=$(date +%s.%N)
    sleep "$seconds"
    end=$(cpuTicks "/proc/$appPid/stat")
    endTime=$(date +%s.%N)
    awk -v l="$label" -v d=$(( end - start )) -v t="$ticks" -v a="$startTime" -v b="$endTime" \
        'BEGIN { printf "%s: %.3f cores over %.1f s\n", l, d / t / (b - a), b - a }'
    for task in /proc/$appPid/task/*; do
        local now name
        now=$(cpuTicks "$task/stat" 2> /dev/null) || continue
        name=$(cat "$task/comm" 2> /dev/null) || continue
        echo "$(( now - ${before[$task]:-0} )) $name"
    done | sort -rn | head -n 4 | awk -v t="$ticks" -v a="$startTime" -v b="$endTime" \
        '$1 > 0 { n = $1; $1 = ""; printf "    %.3f%s\n", n / t / (b - a), $0 }'
}

measure "idle"

# Play: the editor sits at the window's bottom-left corner, inside the window's border.
eval "$(xdotool getwindowgeometry --shell "$window")"
border=$(( (WIDTH - 950) > 0 ? (WIDTH - 950) / 2 : 0 ))
xdotool mousemove --window "$window" $(( border + playFromLeft )) $(( HEIGHT - border - playFromBottom ))
sleep 0.5
xdotool click 1
sleep 0.5
xdotool mousemove --window "$window" 5 5
sleep 2
measure "playing"
