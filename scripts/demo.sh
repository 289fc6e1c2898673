#!/usr/bin/env bash
# Builds the library and the reference host, nothing else (the tests and benchmarks are
# scripts/test.sh's), then runs the default demo netlist. The CSV and PNG results land in
# demo-output/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target korvi_models korvi-host
./build/release/host/korvi-host examples/demo.cir --out demo-output --plot \
  --library build/release/src/libkorvi_models.so
echo "results in $(pwd)/demo-output"
