#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12. Idempotent.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source libcurl4-openssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    lilv-utils ardour jalv jackd2
    xvfb libx11-dev libxtst-dev
    xdotool x11-apps x11-utils netpbm patch
    libexpat1-dev clang libclang-rt-14-dev locales
    nlohmann-json3-dev
    calf-plugins libsleef-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
