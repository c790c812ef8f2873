#!/usr/bin/env bash
# Enlarges one photo with resize_file and, where they are installed, with
# ImageMagick (Lanczos) and libvips (lanczos3), several times each in one run,
# and prints each one's median wall time, output megapixels per second, peak
# memory, and our throughput against each peer's.
#
#   bench/compare_peers.sh [--build DIR] [--input PHOTO] [--size WxH]
#                          [--factor F] [--format jpg|tif] [--runs N]
#                          [--preset NAME] [--no-single]
#
# Without --input a test photo of --size (default 1500x1000) is made with
# ImageMagick or libvips. The peers are reference tools on a developer's
# machine, never dependencies of the project: a missing one is skipped.
# IMAGEMAGICK and VIPS name the programs to call (default: convert and vips
# from PATH; "none" leaves one out). Every program writes the same format at
# quality 100 (JPEG).
#
# The big case of the benchmark notes (ImageMagick needs gigabytes there):
#   IMAGEMAGICK=none bench/compare_peers.sh --size 6000x4000 --format tif --runs 3 --no-single
set -euo pipefail

build=build/release
input=""
size=1500x1000
factor=4
format=jpg
runs=5
preset=Generic
single=1

while [[ $# -gt 0 ]]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --input) input=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --factor) factor=$2; shift 2 ;;
    --format) format=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --preset) preset=$2; shift 2 ;;
    --no-single) single=0; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ {sub(/^# ?/, ""); print; next} NR > 1 {exit}' "$0"; exit 0 ;;
    *) echo "unknown option $1" >&2; exit 64 ;;
  esac
done

resize_file=$build/bench/resize_file
if [[ ! -x $resize_file ]]; then
  echo "$resize_file is missing: build it first (cmake --build $build --target resize_file)" >&2
  exit 1
fi
imagemagick=${IMAGEMAGICK:-$(command -v convert || true)}
vips=${VIPS:-$(command -v vips || true)}
# IMAGEMAGICK=none (or VIPS=none) leaves that peer out.
[[ -n $imagemagick && ! -x $imagemagick ]] && imagemagick=""
[[ -n $vips && ! -x $vips ]] && vips=""
if [[ ! -x /usr/bin/time ]]; then
  echo "/usr/bin/time (Debian package time) measures wall time and peak memory" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ -z $input ]]; then
  input=$work/photo.jpg
  IMAGEMAGICK=${imagemagick:-none} VIPS=${vips:-none} "$(dirname "$0")/make_test_photo.sh" "$input" "$size"
fi

read -r in_w in_h < <("$resize_file" "$input" "$work/probe.$format" --width 8 | awk '/^input/ {print $2, $4}')
out_w=$(awk -v w="$in_w" -v f="$factor" 'BEGIN {printf "%d", w * f + 0.5}')
out_h=$(awk -v h="$in_h" -v f="$factor" 'BEGIN {printf "%d", h * f + 0.5}')
megapixels=$(awk -v w="$out_w" -v h="$out_h" 'BEGIN {printf "%.3f", w * h / 1e6}')
quality=""
[[ $format == jpg ]] && quality=100

# Runs a command $runs times; prints "median-seconds median-peak-MiB".
measure() {
  local times=() peaks=() i
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/out.$format"
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>"$work/stderr.txt" || {
      echo "failed: $*" >&2
      cat "$work/stderr.txt" >&2
      return 1
    }
    read -r seconds kib <"$work/time.txt"
    times+=("$seconds")
    peaks+=("$(awk -v k="$kib" 'BEGIN {printf "%.1f", k / 1024}')")
  done
  local t p
  t=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
  p=$(printf '%s\n' "${peaks[@]}" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
  echo "$t $p"
}

declare -A seconds_of peak_of
order=()
run() {
  local name=$1
  shift
  local result
  result=$(measure "$@") || return 0
  seconds_of[$name]=${result% *}
  peak_of[$name]=${result#* }
  order+=("$name")
}

vips_out="$work/out.$format"
[[ -n $quality ]] && vips_out="${vips_out}[Q=$quality]"

echo "input ${in_w}x${in_h} -> ${out_w}x${out_h} $format ($megapixels MP), preset \"$preset\", $runs runs each, $(nproc) cores"
run "grandix" "$resize_file" "$input" "$work/out.$format" --width "$out_w" --height "$out_h" --preset "$preset"
if [[ $single == 1 ]]; then
  run "grandix-1" "$resize_file" "$input" "$work/out.$format" --width "$out_w" --height "$out_h" \
    --preset "$preset" --threads 1
fi
if [[ -n $imagemagick ]]; then
  run "imagemagick" "$imagemagick" "$input" -filter Lanczos -resize "${out_w}x${out_h}!" \
    ${quality:+-quality $quality} "$work/out.$format"
  if [[ $single == 1 ]]; then
    run "imagemagick-1" env MAGICK_THREAD_LIMIT=1 "$imagemagick" "$input" -filter Lanczos \
      -resize "${out_w}x${out_h}!" ${quality:+-quality $quality} "$work/out.$format"
  fi
fi
if [[ -n $vips ]]; then
  vscale=$(awk -v o="$out_w" -v i="$in_w" 'BEGIN {printf "%.6f", o / i}')
  vvscale=$(awk -v o="$out_h" -v i="$in_h" 'BEGIN {printf "%.6f", o / i}')
  run "vips" "$vips" resize "$input" "$vips_out" "$vscale" --vscale "$vvscale" --kernel lanczos3
  if [[ $single == 1 ]]; then
    run "vips-1" env VIPS_CONCURRENCY=1 "$vips" resize "$input" "$vips_out" "$vscale" --vscale "$vvscale" \
      --kernel lanczos3
  fi
fi

printf '%-14s %10s %10s %12s\n' program "median s" "MP/s" "peak MiB"
for name in "${order[@]}"; do
  printf '%-14s %10.3f %10.2f %12.1f\n' "$name" "${seconds_of[$name]}" \
    "$(awk -v m="$megapixels" -v s="${seconds_of[$name]}" 'BEGIN {print (s > 0 ? m / s : 0)}')" "${peak_of[$name]}"
done

# Our throughput over a peer's: above 1 means faster.
ratio() {
  local ours=$1 peer=$2
  [[ -n ${seconds_of[$ours]:-} && -n ${seconds_of[$peer]:-} ]] || return 0
  printf '%-28s %6.2f\n' "$ours / $peer" "$(awk -v a="${seconds_of[$ours]}" -v b="${seconds_of[$peer]}" 'BEGIN {print (a > 0 ? b / a : 0)}')"
}
echo "throughput ratios (ours over peer, same run):"
ratio grandix imagemagick
ratio grandix vips
ratio grandix-1 imagemagick-1
ratio grandix-1 vips-1
