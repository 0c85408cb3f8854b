#!/usr/bin/env bash
# Builds everything (the plug-in, the tools, the tests and the benchmarks) and runs every test.
# Window tests need a display, so the tests run under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/dependencies.sh

build=${SPOOLWICK_BUILD_DIR:-build}
jobs=$(nproc)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSPOOLWICK_WARNINGS_AS_ERRORS=ON
cmake --build "$build" --parallel "$jobs"

cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --parallel "$jobs" --output-on-failure --timeout 600
