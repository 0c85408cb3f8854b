#!/usr/bin/env bash
# Measures how much faster the audio loop is than at a starting commit, in one run: builds that
# commit's benchmark into a build folder of its own, builds this tree's, then runs the two
# alternately on one pinned core and prints the median of the per-round speed ratios
# (starting commit's time / this tree's time, so 2.0 means twice as fast).
#
#   bench/compare_with_start.sh [commit] [rounds] [core]
#
# The defaults: the commit the engine speed work started from, 7 rounds, the last core.
set -euo pipefail
cd "$(dirname "$0")/.."

base=${1:-5436b2c}
rounds=${2:-7}
core=${3:-$(( $(nproc) - 1 ))}
filter=${SPOOLWICK_BENCH_FILTER:-^processBlock$}
build=${SPOOLWICK_BUILD_DIR:-build}
baseRoot=${SPOOLWICK_BASELINE_DIR:-/tmp/spoolwick-baseline-$(git rev-parse --short "$base")}
jobs=${SPOOLWICK_BUILD_JOBS:-6}

# The starting commit's sources, exported once (a plain copy: no worktree, nothing in .git changes).
if [ ! -f "$baseRoot/source/CMakeLists.txt" ]; then
    rm -rf "$baseRoot/source"
    mkdir -p "$baseRoot/source"
    git archive "$base" | tar -x -C "$baseRoot/source"
fi

configure() { [ -f "$2/CMakeCache.txt" ] || cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null; }
configure "$baseRoot/source" "$baseRoot/build"
configure . "$build"
cmake --build "$baseRoot/build" --target spoolwick_bench --parallel "$jobs" > /dev/null
cmake --build "$build" --target spoolwick_bench --parallel "$jobs" > /dev/null

runOnce() {
    taskset -c "$core" "$1" --benchmark_filter="$filter" --benchmark_min_time=1 \
        --benchmark_format=json 2> /dev/null \
        | python3 -c 'import json, sys; print(json.load(sys.stdin)["benchmarks"][0]["cpu_time"])'
}

ratios=()
for round in $(seq 1 "$rounds"); do
    before=$(runOnce "$baseRoot/build/bench/spoolwick_bench")
    after=$(runOnce "$build/bench/spoolwick_bench")
    ratio=$(python3 -c "print(f'{$before / $after:.3f}')")
    echo "round $round: start ${before} us, now ${after} us per 512-sample block, ratio $ratio"
    ratios+=("$ratio")
done

python3 -c 'import statistics, sys; print(f"median ratio (start / now): {statistics.median(map(float, sys.argv[1:])):.2f}")' "${ratios[@]}"
