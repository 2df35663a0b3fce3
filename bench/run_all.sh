#!/bin/bash
# Runs every benchmark of a build: the Google Benchmark kernels (bench/*_bench built with the
# library), the window benchmarks, then the side-by-side scripts (bench/*compare.sh), each given
# the build folder.
# Usage: bench/run_all.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
for exe in "$build"/bench/*_bench; do
  [ -x "$exe" ] || continue
  # A kernel binary answers --benchmark_list_tests; a driver of a script does not.
  "$exe" --benchmark_list_tests >/dev/null 2>&1 || continue
  echo "== $(basename "$exe")"
  "$exe"
done
# The window benchmarks run the real main window offscreen.
for exe in preview_open drop_many; do
  [ -x "$build/bench/$exe" ] || continue
  echo "== $exe"
  QT_QPA_PLATFORM=offscreen "$build/bench/$exe"
done
# The preview of a file that is one line (minified text, a one-line export).
if [ -x "$build/bench/preview_open" ]; then
  echo "== preview_open 50 --one-line"
  QT_QPA_PLATFORM=offscreen "$build/bench/preview_open" 50 --one-line
fi
for script in "$here"/*compare.sh; do
  echo "== $(basename "$script")"
  "$script" "$build"
done
