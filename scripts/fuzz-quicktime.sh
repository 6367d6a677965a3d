#!/bin/sh
# Builds the QuickTime reader fuzzer with clang and runs it.
#   scripts/fuzz-quicktime.sh [runs] [extra libFuzzer options...]
# Seeds: the sprite templates of any build's folder "Wired", when present. Findings (crash-*, leak-*, timeout-*) land in the work folder.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
work=${KELVORY_FUZZ_DIR:-"$here/build-fuzz"}
runs=${1:-10000000}
[ $# -gt 0 ] && shift
cxx=${CXX_FUZZ:-clang++}

mkdir -p "$work/corpus" "$work/findings"
"$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$here/src/platform" -I "$here/src" \
    "$here"/src/platform/quicktime/*.cpp "$here/src/platform/atomicfile.cpp" \
    "$here/fuzz/quicktime_reader_fuzzer.cpp" \
    -o "$work/quicktime_reader_fuzzer"

for seed in "$here"/build*/Wired/*.mov; do
    [ -f "$seed" ] && cp "$seed" "$work/corpus/" || true
done

cd "$work/findings"
exec "$work/quicktime_reader_fuzzer" -runs="$runs" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$@" "$work/corpus"
