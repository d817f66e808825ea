#!/usr/bin/env bash
# Runs the fuzz targets longer than the test suite does, from their committed
# seeds and what earlier runs found (kept in build/fuzz/fuzz/found). A crash
# leaves its input there too, named crash-… or timeout-….
# Usage: tools/fuzz.sh [SECONDS [TARGET...]]   (default: 600 s each, all targets)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$top/build/fuzz
seconds=${1:-600}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(script picture_load dos_names editor image_read terminal)
"$top/tools/setup.sh" "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZUMBRIX_FUZZ=ON
mkdir -p "$build/fuzz/tmp"
for target in "${targets[@]}"; do
  echo "== $target, $seconds s"
  TMPDIR=$build/fuzz/tmp "$top/fuzz/run-fuzzer.sh" "$build/fuzz/zumbrix_fuzz_$target" \
    "$top/fuzz/corpus/$target" "$build/fuzz/found/$target" "$seconds"
done
