#!/bin/bash
# Batch of many small files converted in place, windows-1252 to UTF-8 with dates kept,
# measured in one run three ways on the same generated files:
#   batch  the worker's code (bench/batch_bench batch)
#   plain  an in-process ICU loop that overwrites each file, no safe write, no dates
#   iconv  a shell loop of iconv processes doing the same as the batch (iconv into a
#          temporary file, touch -r for the date, mv over the original)
#   floor  no conversion, only the least a safe replacement costs on this file system
#          (temporary file, mode, date, flush to the disk a thousand files at a time,
#          rename): a bound for the batch
# Usage: bench/batch_compare.sh [BUILD_DIR] [COUNT] [WORK_DIR]
set -euo pipefail

build=${1:-build}
count=${2:-10000}
work=${3:-}
if [ -z "$work" ]; then work=$(mktemp -d); own=1; else own=0; fi
bench="$build/bench/batch_bench"
[ -x "$bench" ] || bench="$build/batch_bench"
[ -x "$bench" ] || { echo "batch_bench not found under $build" >&2; exit 2; }
command -v iconv >/dev/null || { echo "iconv not found" >&2; exit 2; }

mkdir -p "$work"
trap 'rm -rf "$work/orig" "$work/batch" "$work/plain" "$work/floor" "$work/iconv"; [ "$own" = 1 ] && rmdir "$work"' EXIT
"$bench" gen "$work/orig" "$count"
# One date for every original, well in the past, so that a kept date is easy to check.
find "$work/orig" -type f -exec touch -d '2001-02-03 04:05:06' {} +

fresh() { rm -rf "$work/$1"; cp -a "$work/orig" "$work/$1"; sync; }

fresh batch
t_batch=$("$bench" batch "$work/batch" | awk '{print $3}')

fresh plain
t_plain=$("$bench" plain "$work/plain" | awk '{print $3}')

fresh floor
t_floor=$("$bench" floor "$work/floor" | awk '{print $3}')

fresh iconv
start=$(date +%s.%N)
for f in "$work"/iconv/*.txt; do
  iconv -f WINDOWS-1252 -t UTF-8 "$f" > "$f.tmp"
  touch -r "$f" "$f.tmp"
  mv "$f.tmp" "$f"
done
t_iconv=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')

# The three must agree byte for byte, and the batch and iconv must have kept the dates.
diff -rq "$work/batch" "$work/iconv" >/dev/null || { echo "batch and iconv results differ" >&2; exit 1; }
diff -rq "$work/plain" "$work/iconv" >/dev/null || { echo "plain and iconv results differ" >&2; exit 1; }
first=f000000.txt
[ "$(stat -c %Y "$work/batch/$first")" = "$(stat -c %Y "$work/orig/$first")" ] || {
  echo "the batch did not keep the modification date" >&2; exit 1; }

fs=$(df -T "$work" | awk 'NR==2 {print $2}')
printf 'files: %s of 4 KB on %s\n' "$count" "$fs"
line() { awk -v n="$1" -v t="$2" -v c="$count" 'BEGIN { printf "%-6s %9.3f s  %8.1f us/file\n", n, t, t * 1e6 / c }'; }
line batch "$t_batch"
line plain "$t_plain"
line floor "$t_floor"
line iconv "$t_iconv"
r_iconv=$(awk -v a="$t_iconv" -v b="$t_batch" 'BEGIN { printf "%.2f", a / b }')
r_plain=$(awk -v a="$t_batch" -v b="$t_plain" 'BEGIN { printf "%.2f", a / b }')
printf 'batch is %.0fx faster than the iconv loop (target: at least 100x)\n' "$r_iconv"
printf 'batch takes %.2fx the time of the plain loop (target: at most 2x)\n' "$r_plain"
# A missed target is reported, not a failure of the run: only wrong results are.
ok=1
awk -v r="$r_iconv" 'BEGIN { exit !(r >= 100) }' || ok=0
awk -v r="$r_plain" 'BEGIN { exit !(r <= 2) }' || ok=0
if [ "$ok" = 1 ]; then echo "targets met"; else echo "targets missed"; fi
