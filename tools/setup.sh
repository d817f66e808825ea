#!/usr/bin/env bash
# Shared set-up of the two quick-start commands: installs the Debian packages
# the build needs when any is missing, then configures and builds one build
# folder.
#
# Usage: tools/setup.sh [--program] BUILD_DIR [extra cmake arguments...]
#
# With --program (./zumbrix), only what the editor needs: the packages of the
# build, and the program's own targets (zumbrix, which needs zumbrix-window
# and the resource screens). Without it (./run-tests and the other tools),
# everything: the packages the tests, benchmarks and package tests need too,
# and every target.
#
# A start when nothing changed must cost next to nothing. The packages are
# looked at again only when dpkg's database changed since the last look (a
# stamp in the build folder), then with one query for all of them. With
# --program, the build is skipped while a stamp of its last success is newer
# than every file and folder of the source tree (a file added, removed or
# renamed changes its folder), the build's configuration and dpkg's
# database: ninja would find nothing to do, but its check costs tens of
# milliseconds (CMake's globs are looked at again by a CMake of their own).
set -euo pipefail

here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
top=$(cd "$here/.." && pwd)

# What building the editor needs.
program_packages=(
  g++ cmake ninja-build pkg-config
  libpng-dev zlib1g-dev libcli11-dev console-setup-linux libvterm-dev libgraphicsmagick1-dev
  libsdl2-dev libx11-dev
)
# What the tests, benchmarks and tools need besides.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # the window's tests: an X server of their own, keys, window dumps and
  # sizes, and a window manager for the cases that have one
  xvfb xdotool x11-apps x11-utils jwm
  dpkg-dev file
  # the package test: lintian, and what a desktop asks about files and thumbnails
  lintian shared-mime-info desktop-file-utils xdg-utils libfile-mimeinfo-perl libglib2.0-bin
  # the fuzz targets' build
  clang libclang-rt-14-dev
)

part=all
if [ "${1:-}" = --program ]; then
  part=program
  shift
fi
build=$1
shift
packages=("${program_packages[@]}")
[ "$part" = program ] || packages+=("${test_packages[@]}")

built=$build/program-built.stamp
if [ "$part" = program ] && [ "$built" -nt /var/lib/dpkg/status ] &&
  [ "$built" -nt "$build/build.ninja" ] && [ "$built" -nt "$build/CMakeCache.txt" ] &&
  [ -z "$(find "$top" \( -path "$top/build" -o -name .git -o -name node_modules \) -prune -o \
    -newer "$built" -print -quit)" ]; then
  exit 0
fi

# The packages, unless they were all there when dpkg's database last changed.
"$top/tools/packages.sh" "$build/packages-$part.stamp" "${packages[@]}"

targets=()
[ "$part" = program ] && targets=(zumbrix)
# Configured once, the first build showing its progress; configured again
# for everything when a configure for the program alone went without the
# tests' packages (they are found now).
if [ ! -f "$build/build.ninja" ] ||
  { [ "$part" = all ] && grep -q '^ZUMBRIX_ALL_PARTS:INTERNAL=OFF' "$build/CMakeCache.txt"; }; then
  cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
  ninja -C "$build" "${targets[@]}"
else
  # Only what a rebuild has to say: no progress, nothing when nothing changed.
  ninja -C "$build" --quiet "${targets[@]}" |
    sed '/^ninja: no work to do\.$/d;/^ninja: Entering directory/d'
fi
[ "$part" = program ] && : >"$built"
exit 0
