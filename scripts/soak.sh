#!/usr/bin/env bash
# Runs the soak tool (tools/soak) built with the address and undefined-behaviour sanitizers, in the
# build folder that scripts/sanitize.sh address uses:
#
#     scripts/soak.sh [minutes] [seed]
#
# 30 minutes unless told otherwise. Exits non-zero when the soak failed (an output sample that is
# not finite or above 16, an allocation on the audio thread) or any sanitizer report was written;
# the reports go into <build>/sanitizer-reports-soak and are printed.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-30}
seed=${2:-}
build=${SPOOLWICK_BUILD_DIR:-build-asan}
jobs=${SPOOLWICK_JOBS:-$(nproc)}

bash scripts/dependencies.sh

reports_name=sanitizer-reports-soak
source scripts/sanitizers/environment.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPOOLWICK_SANITIZE=address \
      -DSPOOLWICK_WARNINGS_AS_ERRORS=ON -DSPOOLWICK_BUILD_BENCHMARKS=OFF
cmake --build "$build" --parallel "$jobs" --target spoolwick_soak

status=0
"$build/tools/spoolwick_soak" --minutes "$minutes" ${seed:+--seed "$seed"} || status=$?

print_sanitizer_reports || status=1

exit $status
