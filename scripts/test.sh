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

# Every test is a process of its own with its own X connection; -noreset keeps the server from
# resetting (and dropping a test that connects just then) whenever its last client has gone.
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --parallel "$jobs" --output-on-failure --timeout 600
