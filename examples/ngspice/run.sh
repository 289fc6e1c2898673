#!/usr/bin/env bash
# Runs the ngspice examples with the korvi code models: bash examples/ngspice/run.sh [OUT]
# (default ngspice-output/). Needs korvi.cm, which scripts/ngspice.sh builds. Writes one CSV per
# example and its figure into OUT.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-ngspice-output}" && cd "${1:-ngspice-output}" && pwd)
cm=${KORVI_CM:-$root/build/ngspice/ngspice/korvi.cm}
[ -f "$cm" ] || { echo "no $cm: build the code models with bash scripts/ngspice.sh" >&2; exit 1; }
# ngspice reads .spiceinit from its working folder: the code models are loaded before the netlist.
echo "codemodel $cm" > "$out/.spiceinit"
cd "$out"
examples=(qpsk_rc qam16_tuned svpwm_bridge svpwm_motor svpwm_sine_filter)
# ngspice ignores a misspelt .model parameter of a code model, so each netlist's cards are checked
# first; the examples end with exit status 1 when their analysis fails.
for example in "${examples[@]}"; do
  /usr/bin/python3 "$root/ngspice/check_netlist.py" "$root/examples/ngspice/$example.cir" ||
    { echo "the netlist check failed on $example" >&2; exit 1; }
  ngspice -b "$root/examples/ngspice/$example.cir" > "$example.log" 2>&1 ||
    { cat "$example.log" >&2; echo "ngspice failed on $example" >&2; exit 1; }
done
/usr/bin/python3 "$root/examples/ngspice/plot.py" "$out"
