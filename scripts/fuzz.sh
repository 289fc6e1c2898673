#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz: clang-14, ASan + UBSan), replays every stored
# reproducer under fuzz/regressions/<target>/, then fuzzes each target for a fixed time from a seed
# corpus made of examples/. Fails on any finding; the artifacts land in build/fuzz/findings/<target>/.
# Usage: scripts/fuzz.sh [seconds per target, default 60] [target ...] (default: every target)
# KORVI_FUZZ_FORK=N runs each target in libFuzzer's fork mode with N jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))
bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 6

bin=build/fuzz/fuzz
work=build/fuzz/run
mkdir -p "$work"
targets=(iq_setup batch_protocol bit_file netlist result_file_name svpwm_evaluation host_threads)
[ $# -gt 0 ] && targets=("$@")

# Seeds. The I/Q set-up script and the netlist reader read the example netlists as they stand; the
# bit-file seeds are the examples' bit lists behind the two control bytes (model and M, symbols),
# once on one line and once spread over lines and blanks; the batch protocol starts from a few
# operation streams (svpwm and an I/Q model: cards, instances, break-down, evaluations).
mkdir -p "$work/seeds/bit_file" "$work/seeds/batch_protocol" "$work/seeds/svpwm_evaluation" "$work/seeds/host_threads"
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
# svpwm evaluation: two members at the defaults, then node voltages from the table of extremes; the
# host threads: three threads creating, committing, breaking down and evaluating svpwm and PSK.
{
  printf '\x01\x00\x00\x00\x00\x00\x00'
  head -c 400 /dev/zero | tr '\0' '\3'
} >"$work/seeds/svpwm_evaluation/extremes"
printf '\x02\x03\x03\x03\x00\x00\x00\x00\x02\x00\x01\x01\x00\x00\x00\x00\x02\x01\x01\x00\x03\x00\x00\x03\x01\x02\x00\x01\x04\x00\x02' >"$work/seeds/host_threads/three"

seeds_of() {
  case $1 in
    iq_setup | netlist) echo examples ;;
    *) echo "$work/seeds/$1" ;;
  esac
}

# -len_control=0: inputs may reach -max_len at once. libFuzzer otherwise lets the length grow only
# slowly (and restarts that growth in every fork-mode job), so a short run never gets past a few
# dozen bytes and a protocol target never reaches its later operations.
options=(-close_fd_mask=1 -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 -print_final_stats=1 -len_control=0)
[ -n "${KORVI_FUZZ_FORK:-}" ] && options+=(-fork="$KORVI_FUZZ_FORK" -ignore_crashes=0)
max_len_of() {
  case $1 in
    bit_file) echo 16384 ;;
    netlist) echo 8192 ;;
    *) echo 4096 ;;
  esac
}
failed=()
for t in "${targets[@]}"; do
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  # Only this target's corpus and findings start afresh, so that targets can run side by side.
  rm -rf "build/fuzz/findings/$t" "$work/corpus/$t"
  mkdir -p "build/fuzz/findings/$t" "$work/corpus/$t"
  if compgen -G "fuzz/regressions/$t/*" >/dev/null; then
    echo "== $t: replaying fuzz/regressions/$t"
    "$bin/fuzz_$t" "${options[@]}" -artifact_prefix="build/fuzz/findings/$t/" fuzz/regressions/$t/* ||
      failed+=("$t (regression)")
  fi
  echo "== $t: fuzzing for $seconds s"
  "$bin/fuzz_$t" "${options[@]}" "${dict[@]}" -max_len="$(max_len_of "$t")" -max_total_time="$seconds" \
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
