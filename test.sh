#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
tools/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
# the unit tests once more under the address and undefined-behaviour sanitizers,
# the kit and the door under the thread sanitizer
tools/sanitize.sh
