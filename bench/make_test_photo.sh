#!/usr/bin/env bash
# Makes a photo-like JPEG test picture (soft colour clouds, hard shapes and
# fine grain) with ImageMagick or, without it, libvips: the same picture for
# every run on a machine, made afresh instead of checked in.
#
#   bench/make_test_photo.sh OUTPUT.jpg WxH
#
# IMAGEMAGICK and VIPS name the programs to call (default: convert and vips
# from PATH; "none" leaves one out). They are reference tools on a
# developer's machine, never dependencies of the project.
set -euo pipefail

if [[ $# -ne 2 || ! $2 =~ ^[0-9]+x[0-9]+$ ]]; then
  echo "usage: $0 OUTPUT.jpg WxH" >&2
  exit 64
fi
output=$1
size=$2
width=${size%x*}
height=${size#*x}

imagemagick=${IMAGEMAGICK:-$(command -v convert || true)}
vips=${VIPS:-$(command -v vips || true)}
[[ -n $imagemagick && ! -x $imagemagick ]] && imagemagick=""
[[ -n $vips && ! -x $vips ]] && vips=""

if [[ -n $imagemagick ]]; then
  "$imagemagick" -size "$size" -seed 29 plasma:fractal -blur 0x2 \
    -fill '#20303a' -draw "circle $((width / 3)),$((height / 2)) $((width / 3 + height / 5)),$((height / 2))" \
    -fill '#f0e8d0' -draw "polygon 0,0 $((width / 2)),0 0,$((height / 3))" \
    -attenuate 0.4 +noise Gaussian -quality 95 "$output"
elif [[ -n $vips ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  "$vips" perlin "$work/clouds.v" "$width" "$height" --cell-size 64
  "$vips" linear "$work/clouds.v" "$work/grey.v" 120 128 --uchar
  "$vips" bandjoin "$work/grey.v $work/grey.v $work/grey.v" "${output}[Q=95]"
else
  echo "no ImageMagick or libvips to make a test photo: give an input photo instead" >&2
  exit 1
fi
