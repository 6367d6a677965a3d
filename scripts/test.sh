#!/usr/bin/env bash
# Installs what Kelvory and its tests need, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh --test
bash scripts/build.sh -DKELVORY_BUILD_TESTS=ON
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
  export XDG_RUNTIME_DIR
fi
ctest --test-dir "${KELVORY_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
