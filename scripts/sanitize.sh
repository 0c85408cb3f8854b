#!/usr/bin/env bash
# Builds everything with sanitizers in a build folder of its own and runs the whole suite under them:
#
#     scripts/sanitize.sh [address|thread]
#
# address (the default) looks for memory errors, leaks and undefined behaviour (build-asan);
# thread looks for data races (build-tsan). The tools that run during the build, the unit tests
# and the host tests (which load the sanitized VST3) all run with the sanitizer. Every report goes
# into <build>/sanitizer-reports; the script exits non-zero when a test fails or any report was
# written, and prints the reports.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-address}
case "$kind" in
    address) build=${SPOOLWICK_BUILD_DIR:-build-asan} ;;
    thread)  build=${SPOOLWICK_BUILD_DIR:-build-tsan} ;;
    *) echo "usage: $0 [address|thread]" >&2; exit 2 ;;
esac

bash scripts/dependencies.sh

jobs=${SPOOLWICK_JOBS:-$(nproc)}
test_jobs=${SPOOLWICK_TEST_JOBS:-$jobs}
reports_name=sanitizer-reports
source scripts/sanitizers/environment.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPOOLWICK_SANITIZE="$kind" \
      -DSPOOLWICK_WARNINGS_AS_ERRORS=ON -DSPOOLWICK_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs"

# A host loads the plug-in with dlopen: when the loading program was built without the sanitizer,
# its runtime must be in the process before the module arrives.
if [ "$kind" = address ]; then
    runtime=$(gcc -print-file-name=libasan.so)
else
    runtime=$(gcc -print-file-name=libtsan.so)
fi
host_tests="$build/tests/host/spoolwick_host_tests"
# (grep reads all that ldd writes: with -q it could stop early, and under pipefail ldd's broken pipe
# would read as "not linked".)
if [ -x "$host_tests" ] && ! ldd "$host_tests" | grep "$(basename "$runtime")" > /dev/null; then
    export LD_PRELOAD="$runtime${LD_PRELOAD:+:$LD_PRELOAD}"
fi

# The unit tests' windows draw through OpenGL, and Mesa unloads its driver when the last context
# goes: what the driver's globals still held then looks leaked to the leak checker at exit. Loaded
# up front, the driver stays until the end. (The host tests see to that themselves, after checking
# that nothing loads it before the plug-in's editor.)
driver=
if [ "$kind" = address ]; then
    driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)
    export ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0"
fi

# (-noreset: see scripts/test.sh.)
run_tests() {
    (cd "$build" && xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
        ctest --parallel "$test_jobs" --output-on-failure --timeout 1200 "$@")
}

status=0
LD_PRELOAD="${LD_PRELOAD:-}${LD_PRELOAD:+${driver:+:}}$driver" run_tests -LE host 2>&1 | tee "$reports/ctest.log" || status=$?
run_tests -L host 2>&1 | tee -a "$reports/ctest.log" || status=$?

# Some runtimes write to the test's output whatever log_path says: look there too.
pattern='runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer|WARNING: ThreadSanitizer'
if grep -a -q -E "$pattern" "$reports/ctest.log"; then
    echo "Sanitizer reports in the test output:" >&2
    grep -a -E "$pattern" "$reports/ctest.log" >&2
    status=1
fi

print_sanitizer_reports || status=1

exit $status
