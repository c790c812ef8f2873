#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz and runs each for SECONDS (default
# 60) from its seeds. Prints executions and findings per target and exits
# non-zero when any target found a crash, leak, timeout or out-of-memory,
# naming the reproducer.
#
#   tools/fuzz.sh [SECONDS]
#
# Environment:
#   FUZZ_TARGETS   targets to run (default: all), e.g. "bmp png registry"
#   FUZZ_PARALLEL  targets run at once (default: half the cores, 2 to 4)
#
# Each target keeps the inputs that reached new code in build/fuzz/corpus/<t>,
# so later runs start where earlier ones stopped. Findings land in
# build/fuzz/findings/<t>; replay one with build/fuzz/tests/fuzz/fuzz_<t> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
  echo "usage: tools/fuzz.sh [SECONDS]" >&2
  exit 2
fi
targets=(${FUZZ_TARGETS:-registry bmp gif jpg png tga tif metadata})
cores=$(nproc)
parallel="${FUZZ_PARALLEL:-$(( cores / 2 ))}"
(( parallel < 2 )) && parallel=2
(( parallel > 4 )) && parallel=4

./tools/install-deps.sh --fuzz

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRANDIX_FUZZ=ON >/dev/null
cmake --build "$build"

seeds="$build/seeds"
rm -rf "$seeds"
"$build/tests/fuzz/make_fuzz_seeds" "$seeds" tests/data

# The decoders' budget is 16 MiB (tests/fuzz/fuzz_decode.h): a single
# allocation four times that size, or a process beyond 2 GiB, is a fault.
# Ten seconds for one input is a hang.
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp"
run_target() {
  local t="$1"
  local findings="$build/findings/$t"
  rm -rf "$findings"
  mkdir -p "$findings" "$build/corpus/$t" "$build/logs"
  local status=0
  timeout --kill-after=30 $(( seconds * 2 + 300 )) \
    "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -malloc_limit_mb=64 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$build/corpus/$t" "$seeds/$t" \
      >"$build/logs/$t.log" 2>&1 || status=$?
  echo "$status" >"$build/logs/$t.status"
}

echo "Fuzzing ${targets[*]} for ${seconds} s each, ${parallel} at a time"
running=0
for t in "${targets[@]}"; do
  if [[ ! -x "$build/tests/fuzz/fuzz_$t" ]]; then
    echo "no fuzz target '$t'" >&2
    exit 2
  fi
  run_target "$t" &
  running=$(( running + 1 ))
  if (( running >= parallel )); then
    wait -n || true
    running=$(( running - 1 ))
  fi
done
wait

passed=0
failed=0
printf '\n%-10s %12s  %s\n' target executions findings
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  status=$(cat "$build/logs/$t.status")
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  mapfile -t found < <(find "$build/findings/$t" -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  if (( ${#found[@]} == 0 && status == 0 )); then
    printf '%-10s %12s  %s\n' "$t" "${executions:-?}" none
    passed=$(( passed + 1 ))
    continue
  fi
  failed=$(( failed + 1 ))
  if (( ${#found[@]} == 0 )); then
    printf '%-10s %12s  %s\n' "$t" "${executions:-?}" "exit status $status, see $log"
  fi
  for f in "${found[@]}"; do
    printf '%-10s %12s  %s\n' "$t" "${executions:-?}" "$f"
  done
done

for t in "${targets[@]}"; do
  if [[ "$(cat "$build/logs/$t.status")" != 0 ]]; then
    echo
    echo "---- $t: end of $build/logs/$t.log ----"
    tail -n 60 "$build/logs/$t.log"
  fi
done
echo
echo "fuzz: $passed passed, $failed failed"
(( failed == 0 ))
