#!/usr/bin/env bash
# Installs what is missing, builds the test tree with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test. Tests that open windows get
# a virtual display: the whole run happens under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh --test
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGRANDIX_SANITIZE=ON -DGRANDIX_WERROR=ON
cmake --build build/test
cd build/test
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 600 -j"$(nproc)"
