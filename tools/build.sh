#!/usr/bin/env bash
# Configures and builds into build/: everything, or only the targets named
# (tools/build.sh lumadex lumalist lumacmd).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build build -j"$(nproc)" ${targets[@]+"${targets[@]}"}
