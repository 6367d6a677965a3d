#!/usr/bin/env bash
# Installs what Kelvory and its tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh --test
bash scripts/check-format.sh
bash scripts/check-includes.sh
bash scripts/build.sh -DKELVORY_BUILD_TESTS=ON
# The benchmarks run by hand, but are built here so that they keep up with the code.
cmake --build "${KELVORY_BUILD_DIR:-build}" --target kelvory_benchmarks
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
  export XDG_RUNTIME_DIR
fi
# The tests play sound through a private sound server with a null output (see the script).
bash scripts/with-sound-server.sh \
  ctest --test-dir "${KELVORY_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"

# The export run and the overlay yield to the event loop, where the composer may be closed and
# freed. Under AddressSanitizer with no quarantine, freed memory is handed out again at once, so a
# read of the closed composer after a yield crashes these tests instead of passing by luck. The
# picture reader, the JPEG writer and the copy of the movie, which work on threads of their own,
# run there too, and so do the movie player and the picker, whose pictures and sound are decoded
# on threads of their own.
sanitizer_dir="${KELVORY_BUILD_DIR:-build}-asan"
sanitized_tests=(export_run_test composer_overlay_test export_jpegfile_test platform_picturefile_test
  media_movieplayer_test composer_pickermovie_test export_filecopy_test)
cmake -S . -B "$sanitizer_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORY_SANITIZE=ON \
  -DKELVORY_BUILD_TESTS=ON
cmake --build "$sanitizer_dir" -j "$(nproc)" --target "${sanitized_tests[@]}"
sanitized_pattern=$(IFS='|'; echo "${sanitized_tests[*]}")
ASAN_OPTIONS="quarantine_size_mb=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  bash scripts/with-sound-server.sh \
  ctest --test-dir "$sanitizer_dir" -R "^(${sanitized_pattern})\\." \
  --output-on-failure -j "$(nproc)"

# A short run of the QuickTime reader's fuzzer from the kept findings and the templates: a change
# that makes the reader crash on them, or on what a minute of mutation finds, fails here.
bash scripts/fuzz-quicktime.sh 60
