#!/usr/bin/env bash
# Builds the program and its tests with ThreadSanitizer in build/tsan and runs
# the tests of the parts that run threads: the headless harness (its hang
# watchdog ends a run while the program's thread may still be running), the
# command line that drives it, the window (its audio thread), and the way out
# (the stop signals' last resort, the printer commands it ends). Any data
# race fails the run. Extra arguments go to ctest.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/tools/setup.sh" "$top/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZUMBRIX_SANITIZE_THREAD=ON -DZUMBRIX_BENCHMARKS=OFF
# The programs the tests start are built the same way and inherit these.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
  ctest --test-dir "$top/build/tsan" --output-on-failure -j "$(nproc)" \
  -R '^(Harness|KeyScript|CommandLine|Window|WayOut|Printer)' "$@"
