#!/usr/bin/env bash
# Installs every Debian package Brelk needs to build, test and run.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config ccache clang lld
  libclang-rt-14-dev
  libsdl2-dev libsdl2-mixer-dev libglew-dev libgl-dev libgl1-mesa-dev libgl1-mesa-dri
  libglm-dev libfmt-dev libspdlog-dev libstb-dev libimgui-dev libpolyclipping-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libvorbis-dev libogg-dev espeak-ng fonts-dejavu-core
  xvfb xauth mesa-utils lua5.4
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
