#!/usr/bin/env bash
# What the web page needs beside the native build, installed when missing:
# Debian's Emscripten and Chromium, Node.js and npm, and the npm driver of the
# browser tests (web/node_modules, from package-lock.json). Then builds the
# page of BUILD_DIR (default build/release, configured by tools/setup.sh):
# BUILD_DIR/web-page/site. Usage: web/setup.sh [BUILD_DIR]
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$top/build/release}
packages=(emscripten node-acorn chromium)
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

"$top/tools/packages.sh" "$build/packages-web.stamp" "${packages[@]}"

# The driver, as the lock file pins it; again only when the lock file changed.
stamp="$top/web/node_modules/.zumbrix-installed"
if [ ! -f "$stamp" ] || [ "$top/web/package-lock.json" -nt "$stamp" ]; then
  (cd "$top/web" && npm ci --no-audit --no-fund --loglevel=error)
  touch "$stamp"
fi

cmake --build "$build" --target web_page -- --quiet 2>&1 | sed '/^ninja: no work to do\.$/d'
