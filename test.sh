#!/usr/bin/env bash
# Installs what is missing, builds the test tree with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test. Tests that open windows need
# a display: the whole run gets one virtual X server of its own.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --test
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGRANDIX_SANITIZE=ON -DGRANDIX_WERROR=ON
cmake --build build/test
cd build/test
# Two tests a core: many of them spend their time waiting for a window or a
# job's next event, and every test waits for events, never for a time.
exec ../../tools/with-xvfb.sh ctest --output-on-failure --timeout 600 -j"$(( $(nproc) * 2 ))"
