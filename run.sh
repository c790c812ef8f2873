#!/usr/bin/env bash
# Installs what is missing, builds the Release tree and starts Grandix.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRANDIX_TESTS=OFF
cmake --build build/release
exec build/release/wizard/grandix "$@"
