#!/usr/bin/env bash
# Installs the Debian packages the build, the program and its tests need,
# when any of them is missing. Runs as root (or through sudo when present).
# `deps.sh fuzz` adds clang and its runtime libraries (libFuzzer and the
# sanitizers), which scripts/fuzz.sh builds with.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache gettext lld
  libgtest-dev libgmock-dev
  libboost1.74-dev libboost-filesystem1.74-dev libboost-thread1.74-dev libboost-log1.74-dev
  libboost-locale1.74-dev libboost-date-time1.74-dev libboost-iostreams1.74-dev
  libboost-stacktrace1.74-dev
  libxerces-c-dev gsoap libgsoap-dev libssl-dev zlib1g-dev
  libmupdf-dev libharfbuzz-dev libfreetype-dev libjbig2dec0-dev libopenjp2-7-dev libjpeg-dev
  libgumbo-dev libmujs-dev
  libgraphicsmagick++1-dev libarchive-dev libzip-dev libgs-dev ghostscript mupdf-tools
  juce-modules-source-data libpng-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
  libxcursor-dev libfontconfig-dev fonts-dejavu-core
  xvfb xauth libxtst6
)
if [ "${1:-}" = fuzz ]; then
  PACKAGES+=(clang libclang-rt-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
