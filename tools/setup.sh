#!/usr/bin/env bash
# Shared set-up of the two quick-start commands: installs the Debian packages
# the build needs when any is missing, then configures and builds one build
# folder. Usage: tools/setup.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(
  g++ cmake ninja-build pkg-config
  libpng-dev zlib1g-dev libcli11-dev console-setup-linux libvterm-dev libgraphicsmagick1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev xvfb xdotool x11-apps
  dpkg-dev file
  # the package test: lintian, and what a desktop asks about files and thumbnails
  lintian shared-mime-info desktop-file-utils xdg-utils libfile-mimeinfo-perl libglib2.0-bin
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

build=$1
shift
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
  cmake --build "$build"
else
  # Once built, only what a rebuild has to say: no progress, nothing when
  # nothing changed.
  cmake --build "$build" -- --quiet | sed '/^ninja: no work to do\.$/d'
fi
