#!/usr/bin/env bash
# Builds the QuickTime reader's fuzzer (fuzz/, with clang) and runs it.
#   scripts/fuzz-quicktime.sh [seconds] [extra libFuzzer options...]
# Seeds: the damaged movies the tests keep and the sprite templates of the build's folder "Wired",
# when present. Findings (crash-*, leak-*, timeout-*) land in the work folder's findings/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=${KELVORY_FUZZ_DIR:-"$here/build-fuzz"}
seconds=${1:-600}
[[ $# -gt 0 ]] && shift

cmake -S "$here/fuzz" -B "$work" -G Ninja -DCMAKE_CXX_COMPILER="${CXX_FUZZ:-clang++}" >/dev/null
cmake --build "$work" -j "$(nproc)"

mkdir -p "$work/corpus" "$work/findings"
cp "$here"/tests/data/quicktime/fuzz/*.mov "$work/corpus/"
for seed in "$here"/build*/Wired/*.mov; do
  [[ -f "$seed" ]] && cp "$seed" "$work/corpus/"
done

cd "$work/findings"
exec "$work/quicktime_reader_fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 "$@" "$work/corpus"
