#!/usr/bin/env bash
# Installs the Debian packages that building and testing Spoolwick need, when any is missing.
# Extra packages that only one script needs (clang for the fuzz targets) come as arguments.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev libmpg123-dev libpng-dev libjpeg-dev zlib1g-dev libcurl4-gnutls-dev
    libfreetype-dev libasound2-dev libgl-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
    libxcursor-dev libxcomposite-dev libjack-jackd2-dev
    libgtest-dev libgmock-dev libbenchmark-dev libmp3lame-dev
    fonts-liberation2 fonts-dseg
    xvfb xauth libgl1-mesa-dri libxtst6 jackd2
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
