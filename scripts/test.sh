#!/usr/bin/env bash
# Builds and runs every test. Usage: scripts/test.sh [release|asan|tsan|ubsan-clang]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset"
