#!/usr/bin/env bash
# Compares the ABI of libkorvi_models.so with the dump committed in abi/libkorvi_models.abi and fails
# on any difference: a changed, added or removed export, a changed signature or SONAME.
# An intended change runs `scripts/abi_check.sh --update` and commits the new dump with it.
# The library is built with debug information in build/abi, so the dump holds the export signatures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=build/abi
dump=abi/libkorvi_models.abi
# The source paths in the debug information are made relative, so the dump is the same in every checkout.
debug_flags="-g -fdebug-prefix-map=$(pwd)=."
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$debug_flags" -DCMAKE_CXX_FLAGS="$debug_flags" \
  -DKORVI_BUILD_TESTS=OFF -DKORVI_BUILD_BENCH=OFF -DKORVI_BUILD_HOST=OFF >/dev/null
cmake --build "$build" --target korvi_models -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
library=$build/src/libkorvi_models.so

if [ "${1:-}" = --update ]; then
  mkdir -p abi
  abidw --exported-interfaces-only --headers-dir include --drop-private-types --no-corpus-path --no-comp-dir-path \
    --no-show-locs --out-file "$dump" "$library"
  echo "wrote $dump"
  exit 0
fi

status=0
abidiff --exported-interfaces-only --headers-dir2 include --drop-private-types --fail-no-debug-info \
  "$dump" "$library" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the ABI of $library differs from $dump (abidiff status $status)." >&2
  echo "If the change is intended, run scripts/abi_check.sh --update and commit $dump with it." >&2
  exit 1
fi
echo "ABI unchanged against $dump"
