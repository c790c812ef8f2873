#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Does nothing when everything is present; runs apt-get update only when
# something is missing. Works as root or through sudo.
#   --test  what the test run needs besides (a virtual X server, locales,
#           OpenSSL's library and command for the https tests)
#   --fuzz  clang with its libFuzzer and sanitizer runtimes (tools/fuzz.sh)
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache
  libwxgtk3.2-dev liblcms2-dev libjpeg-dev libpng-dev libtiff-dev
  libexiv2-dev libexpat1-dev zlib1g-dev libtbb-dev libcurl4-openssl-dev
  # The input-method program test reads window pixels through Xlib.
  libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # Chinese, Japanese and Korean interface texts and file names are drawn
  # with it; without it they show as boxes.
  fonts-noto-cjk
  # The toolkit's own texts (its dialogs' words, the caption of an error box)
  # in the interface language; without it they stay English.
  wx3.2-i18n
)
for option in "$@"; do
  case "$option" in
    --test) packages+=(xvfb xauth locales-all xdotool libssl-dev openssl) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    *) echo "unknown option: $option" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
