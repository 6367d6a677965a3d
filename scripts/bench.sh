#!/usr/bin/env bash
# Builds the benchmarks, runs them all and prints each measure as ours / anchor / ratio.
#   scripts/bench.sh [--rounds N]      (5 rounds by default, 7 for the frame grab)
# The machine should be quiet; on a shared one only the ratios mean something. Needs what
# `bash scripts/packages.sh --bench` installs and about 3 GiB of free disk for the export.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KELVORY_BUILD_DIR:-build}"
cmake --build "$build_dir" --target kelvory_benchmarks

log=$(mktemp)
trap 'rm -f "$log"' EXIT
for bench in startup/bench_startup export/bench_export import/bench_import bench_frame_grab; do
  echo "== ${bench##*/}"
  "$build_dir/bench/$bench" "$@" | tee -a "$log"
done

echo
echo "| measure | ours | anchor | ratio | goal |"
echo "|---|---|---|---|---|"
awk -F'\t' '
  function show(value, unit) {
    if (unit == "s") return sprintf("%.2f s", value)
    if (unit == "MiB") return sprintf("%.1f MiB", value)
    return sprintf("%.0f %s", value, unit)
  }
  $1 == "ROW" {
    goal = $7 > 0 ? sprintf("<= %s", $7) : "-"
    printf "| %s | %s | %s: %s | %.2f | %s |\n", $2, show($3, $6), $4, show($5, $6), $3 / $5, goal
  }' "$log"
