#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need.
# Idempotent: apt-get runs only when a package is missing, localedef only when the locale is.
set -euo pipefail

PACKAGES=(
    # toolchain
    build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # window, input, GL
    libsdl2-dev libgl-dev libglu1-mesa-dev libglew-dev
    # sound
    libopenal-dev libalut-dev libogg-dev libvorbis-dev
    # scripts
    liblua5.1-0-dev libtolua++5.1-dev
    # network and downloads
    libenet-dev libcurl4-openssl-dev
    # updater window and page views
    libgtk-3-dev libwebkit2gtk-4.1-dev
    # headless tests; a locale with a decimal comma for the tests of number text
    xvfb xauth libgl1-mesa-dri mesa-utils locales
    # tools and benchmarks
    libfreetype-dev fonts-dejavu-core libssl-dev zlib1g-dev
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Settings and data files must read the same whatever the player's locale: the tests that check
# it run under one that writes numbers with a decimal comma.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    echo "install-deps: generating the de_DE.UTF-8 locale"
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
