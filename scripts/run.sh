#!/usr/bin/env bash
# Installs what Kelvory needs, builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/packages.sh
bash scripts/build.sh -DKELVORY_BUILD_TESTS=OFF
exec "${KELVORY_BUILD_DIR:-build}/kelvory"
