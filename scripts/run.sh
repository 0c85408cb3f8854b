#!/usr/bin/env bash
# Builds Spoolwick, installs the VST3 into ~/.vst3 for your DAW, and starts the Standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/dependencies.sh

build=${SPOOLWICK_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" --target Spoolwick_VST3 Spoolwick_Standalone

artefacts="$build/Spoolwick_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Spoolwick.vst3"
cp -r "$artefacts/VST3/Spoolwick.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Spoolwick.vst3"

exec "$artefacts/Standalone/Spoolwick"
