#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer and the address and undefined-behaviour
# sanitizers in a build folder of their own, and runs each one:
#
#     scripts/fuzz.sh [seconds-per-target] [target...]
#
# 60 seconds per target unless told otherwise; every target unless some are named. At most
# SPOOLWICK_FUZZ_JOBS targets (3 unless set) run at once, one core each. Each target starts from
# its seed corpus (written by the target itself from the test fixtures) and keeps what it learns
# in <build>/corpus/<target>; a crash, leak, sanitizer report or failed check leaves its input in
# <build>/findings/<target>/ and the script exits non-zero. To replay one input:
#     build-fuzz/fuzz/<target> <input file>
#
# SPOOLWICK_FUZZ_RUN=<name> keeps the corpus, findings and logs of a run apart
# (<build>/corpus-<name>/... and so on), so a run can start from an empty corpus beside the kept
# one; SPOOLWICK_FUZZ_SEEDS=0 leaves the seeds out, for a start from nothing at all.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${SPOOLWICK_BUILD_DIR:-build-fuzz}
jobs=${SPOOLWICK_FUZZ_JOBS:-3}
build_jobs=${SPOOLWICK_JOBS:-$(nproc)}
all_targets=(fuzz_host_state fuzz_patch fuzz_cassette fuzz_pack fuzz_catalogue fuzz_parameter_text
             fuzz_sample_wav fuzz_sample_aiff fuzz_sample_flac fuzz_sample_ogg fuzz_sample_mp3)
targets=("$@")
[ $# -eq 0 ] && targets=("${all_targets[@]}")

bash scripts/dependencies.sh clang llvm

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSPOOLWICK_SANITIZE=fuzzer -DSPOOLWICK_BUILD_FUZZERS=ON \
    -DSPOOLWICK_BUILD_TESTS=OFF -DSPOOLWICK_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$build_jobs" --target spoolwick_fuzzers

run=${SPOOLWICK_FUZZ_RUN:+-$SPOOLWICK_FUZZ_RUN}
use_seeds=${SPOOLWICK_FUZZ_SEEDS:-1}
here=$(pwd)
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/scripts/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0"

run_target() {
    local target=$1
    local corpus="$build/corpus$run/$target" seeds="$build/seeds$run/$target" findings="$build/findings$run/$target"
    rm -rf "$seeds"
    mkdir -p "$corpus" "$findings" "$seeds"
    if [ "$use_seeds" != 0 ]; then
        SPOOLWICK_FUZZ_WRITE_SEEDS="$seeds" "$build/fuzz/$target" > "$build/logs$run/$target.seeds.log" 2>&1
    fi
    # One process, one core; inputs up to 64 kB; a single input may take a minute (a large sample),
    # so only one slower than that is reported (on a shared machine any input may stall for seconds).
    "$build/fuzz/$target" "$corpus" "$seeds" -max_total_time="$seconds" -max_len=65536 -timeout=60 -report_slow_units=60 \
        -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$findings/" > "$build/logs$run/$target.log" 2>&1
}

mkdir -p "$build/logs$run"
running=0
for target in "${targets[@]}"; do
    run_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

# A target that stopped early left its input in findings; one that never ran has no final stats.
status=0

for target in "${targets[@]}"; do
    log="$build/logs$run/$target.log"
    runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    took=$(grep -a -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*' || echo "?")
    found=$(find "$build/findings$run/$target" -type f | wc -l)
    echo "$target: ${runs:-0} inputs in ${took:-?} s, corpus $(find "$build/corpus$run/$target" -type f | wc -l), findings $found"
    if [ "$found" -gt 0 ] || ! grep -a -q 'stat::number_of_executed_units' "$log"; then
        status=1
        grep -a -E 'ERROR|FUZZ CHECK FAILED|runtime error' "$log" | head -5 || true
    fi
done

exit $status
