#!/usr/bin/env bash
# Builds the benchmarks, runs them all and prints each measure as ours / anchor / ratio against
# its goal.
#   scripts/bench.sh [--rounds N] [--display NAME]
# --rounds N      rounds of every benchmark (5 by default, 7 for the frame grab, 1 for the player)
# --display NAME  the X display the start-up, export, import and player benchmarks show their
#                 windows on, one with no window manager (an Xvfb of one's own); also
#                 KELVORY_BENCH_DISPLAY.
#                 Without either, each starts a private Xvfb on a display number that is free
#                 (Xvfb -displayfd: the server takes the number itself, under X's own lock file,
#                 so two runs at once never share one).
# The build uses at most as many jobs as there are cores. The machine should be quiet; on a shared
# one only the ratios mean something. Needs what `bash scripts/packages.sh --bench` installs and
# about 3 GiB of free disk for the export.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${KELVORY_BUILD_DIR:-build}"

options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds | --display)
      if [ $# -lt 2 ]; then
        echo "$1 needs a value" >&2
        exit 2
      fi
      options+=("$1" "$2")
      shift 2
      ;;
    *)
      echo "usage: scripts/bench.sh [--rounds N] [--display NAME]" >&2
      exit 2
      ;;
  esac
done

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build_dir" -j "$(nproc)" --target kelvory_benchmarks

log=$(mktemp)
trap 'rm -f "$log"' EXIT
started=$SECONDS
for bench in startup/bench_startup export/bench_export import/bench_import player/bench_player \
  bench_frame_grab; do
  echo "== ${bench##*/}"
  "$build_dir/bench/$bench" ${options[@]+"${options[@]}"} | tee -a "$log"
done

echo
echo "The benchmarks took $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s."
echo
echo "| measure | ours | anchor | ratio | goal |"
echo "|---|---|---|---|---|"
awk -F'\t' '
  function show(value, unit) {
    if (unit == "s") return sprintf("%.2f s", value)
    if (unit == "MiB") return sprintf("%.1f MiB", value)
    if (unit == "fps") return sprintf("%.1f frames/s", value)
    return sprintf("%.0f %s", value, unit)
  }
  function verdict(met) { return met ? "met" : "not met" }
  # The goal bounds the ratio from above, unless the row says otherwise: "ratio>=" from below,
  # "<=" our figure itself, "+<=" how far our figure may rise above the anchor.
  $1 == "ROW" {
    ratio = $5 > 0 ? $3 / $5 : 0
    kind = $8 == "" ? "ratio<=" : $8
    if ($7 <= 0) goal = "-"
    else if (kind == "ratio>=") goal = sprintf(">= %s, %s", $7, verdict(ratio >= $7))
    else if (kind == "<=") goal = sprintf("ours <= %s, %s", show($7, $6), verdict($3 <= $7))
    else if (kind == "+<=")
      goal = sprintf("ours <= anchor + %s, %s", show($7, $6), verdict($3 - $5 <= $7))
    else goal = sprintf("<= %s, %s", $7, verdict(ratio <= $7))
    printf "| %s | %s | %s: %s | %.2f | %s |\n", $2, show($3, $6), $4, show($5, $6), ratio, goal
  }' "$log"
