#!/usr/bin/env bash
# Fuzzes the parsers with libFuzzer: builds build-fuzz/ with clang, address
# and undefined-behaviour sanitizers, then runs each target for SECONDS
# (default 60). A crash leaves its input in build-fuzz/crash-* .
#   tools/fuzz.sh [SECONDS] [TARGET...]     targets: telnet keys ansi files
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
targets=("${@:-telnet keys ansi files}")
read -r -a targets <<<"${targets[*]}"
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -g"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DLUMA_LIBFUZZER=ON >/dev/null
for t in "${targets[@]}"; do
  cmake --build build-fuzz --target "${t}_fuzz"
  (cd build-fuzz && ./tests/fuzz/"${t}_fuzz" -max_total_time="$seconds" -max_len=4096)
done
