#!/usr/bin/env bash
# How many times faster a job runs on all cores than on one: resize_file
# enlarges the same photo with --threads 1 and with every core in turn, for
# a number of rounds, and prints the job's wall time (resize_file's own
# clock, without the process start) at both, the ratio of the medians, and
# the per-round ratios' median and quartiles.
#
#   bench/thread_scaling.sh [--rounds N] [--threads N] [--input PHOTO] [--build DIR]
#
# The case is the 4x enlargement of bench/compare_peers.sh: without --input a
# 1500x1000 test photo is made (bench/make_test_photo.sh), and the output is
# four times as wide, to JPEG at the "Generic" preset. --threads sets the
# thread count of the fast side (default: every core, as the application).
#
# Runs alternate, so that a slow spell of the machine falls on both. The
# one-thread times are also listed in order: on a machine whose cores are
# not all equally fast (some virtual machines) they fall into groups by the
# core the run landed on, and the ratio moves with them.
set -euo pipefail

rounds=31
threads=0
input=""
build=build/release
while [[ $# -gt 0 ]]; do
  case "$1" in
    --rounds) rounds=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --input) input=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) awk 'NR > 1 && /^#/ {sub(/^# ?/, ""); print; next} NR > 1 {exit}' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 64 ;;
  esac
done

resize_file=$build/bench/resize_file
[[ -x $resize_file ]] || { echo "build $resize_file first (cmake --build $build --target resize_file)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[[ -n $input ]] || { input=$work/photo.jpg; "$(dirname "$0")/make_test_photo.sh" "$input" 1500x1000; }

in_w=$("$resize_file" "$input" "$work/probe.jpg" --width 8 | awk '/^input/ {print $2}') || true
[[ -n $in_w ]] || { echo "$resize_file cannot read $input" >&2; exit 1; }
out_w=$((in_w * 4))
# Without --threads resize_file, like the application, uses every core the
# process may run on, which is what nproc counts.
many=()
if [[ $threads -gt 0 ]]; then many=(--threads "$threads"); else threads=$(nproc); fi

# Prints the job's wall time in seconds.
job_seconds() {
  "$resize_file" "$input" "$work/out.jpg" --width "$out_w" "$@" | awk '/^wall time/ {print $3}'
}

echo "input ${in_w} wide -> ${out_w} wide JPEG, $rounds rounds, 1 thread against $threads"
for ((i = 0; i < rounds; i++)); do
  printf '%s %s\n' "$(job_seconds --threads 1)" "$(job_seconds "${many[@]}")"
done >"$work/times.txt"

awk '
  function median(v, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { one[NR] = $1; all[NR] = $2; ratio[NR] = $2 > 0 ? $1 / $2 : 0 }
  END {
    n = NR
    m1 = median(one, n); m8 = median(all, n)  # sorts both
    printf "1 thread    median %.3f s\n", m1
    printf "%d threads   median %.3f s\n", threads, m8
    printf "ratio of the medians %.2f\n", (m8 > 0 ? m1 / m8 : 0)
    r = median(ratio, n)  # sorts them
    printf "per round   median %.2f, quartiles %.2f and %.2f\n", r, ratio[int((n + 3) / 4)], ratio[int((3 * n + 3) / 4)]
    printf "one-thread times in order:"
    for (i = 1; i <= n; i++) printf " %.2f", one[i]
    printf "\n"
  }' threads="$threads" "$work/times.txt"
