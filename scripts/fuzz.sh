#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang-14, ASan + UBSan), replays every stored
# reproducer under fuzz/regressions/<target>/, then fuzzes each target for a fixed time from a seed
# corpus made of examples/. Fails on any finding; the artifacts land in build/fuzz/findings/<target>/.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 6

bin=build/fuzz/fuzz
work=build/fuzz/run
rm -rf "$work" build/fuzz/findings
mkdir -p "$work"
targets=(iq_setup batch_protocol bit_file netlist result_file_name)

# Seeds. The I/Q set-up script and the netlist reader read the example netlists as they stand; the
# bit-file seeds are the examples' bit lists behind the two control bytes (model and M, symbols),
# once on one line and once spread over lines and blanks; the batch protocol starts from a few
# operation streams (svpwm and an I/Q model: cards, instances, break-down, evaluations).
mkdir -p "$work/seeds/bit_file" "$work/seeds/batch_protocol"
n=0
for bits in $(grep -ho 'bitlist="#[01]*"' examples/*.cir | sed 's/bitlist="\(.*\)"/\1/'); do
  n=$((n + 1))
  printf '\x05\x08%s\n' "$bits" >"$work/seeds/bit_file/list$n"
  printf '\x46\x20%s\n  %s\t%s\n' "${bits:0:5}" "${bits:5:7}" "${bits:12}" >"$work/seeds/bit_file/lines$n"
done
printf '\x00\x00\x01\x00\x01\x01\x00\x01\x06\x0d\x02\x0d\x06\x0d\x0e\x08\x00\x0d\x0d' >"$work/seeds/batch_protocol/svpwm"
printf '\x01\x00\x01\x00\x00\x01\x00\x81\x06\x03\x00\x04\x00\x0a\x00\x0c\x00\x06' >"$work/seeds/batch_protocol/cpm"
# Result file names: two instance names behind the split byte (a path, a NUL, Latin-1, UTF-8).
mkdir -p "$work/seeds/result_file_name"
printf '\x0dX/../../evilXA\x00other' >"$work/seeds/result_file_name/path"
printf '\x03X\xe9X\xc2\xb5\xe2\x82\xac' >"$work/seeds/result_file_name/text"

seeds_of() {
  case $1 in
    iq_setup | netlist) echo examples ;;
    *) echo "$work/seeds/$1" ;;
  esac
}

options=(-close_fd_mask=1 -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 -print_final_stats=1)
failed=()
for t in "${targets[@]}"; do
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  mkdir -p "build/fuzz/findings/$t" "$work/corpus/$t"
  if compgen -G "fuzz/regressions/$t/*" >/dev/null; then
    echo "== $t: replaying fuzz/regressions/$t"
    "$bin/fuzz_$t" "${options[@]}" -artifact_prefix="build/fuzz/findings/$t/" fuzz/regressions/$t/* ||
      failed+=("$t (regression)")
  fi
  echo "== $t: fuzzing for $seconds s"
  "$bin/fuzz_$t" "${options[@]}" "${dict[@]}" -max_total_time="$seconds" \
    -artifact_prefix="build/fuzz/findings/$t/" "$work/corpus/$t" "$(seeds_of "$t")" 2>"$work/$t.log" || {
    failed+=("$t")
    tail -n 40 "$work/$t.log" >&2
  }
  grep -E 'DONE|stat::number_of_executed_units|stat::average_exec_per_sec' "$work/$t.log" || true
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing found problems in: ${failed[*]} (logs in $work, inputs in build/fuzz/findings)" >&2
  exit 1
fi
echo "fuzzing: no findings"
