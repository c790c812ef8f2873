#!/usr/bin/env bash
# Installs what is missing, builds the Release tree and starts Grandix.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRANDIX_TESTS=OFF
cmake --build build/release
if [[ ! -x build/release/wizard/grandix ]]; then
  echo "Everything that exists so far is built, but the application itself is not written yet, so it cannot start."
  exit 0
fi
exec build/release/wizard/grandix "$@"
