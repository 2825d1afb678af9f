#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when they are missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config ninja-build lld
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    libcairo2-dev libx11-dev libxtst-dev libfontconfig-dev libfreetype-dev libpng-dev
    fonts-dejavu-core
    locales
    xvfb xauth xdotool openbox
    libgsl-dev libsleef-dev libssl-dev
    libxrender-dev libxfixes-dev libxau-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
