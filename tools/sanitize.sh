#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs them: a memory error or a leak fails the run.
# Then the kit's and the door's under ThreadSanitizer (build-tsan/).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
tests=(platform_tests kit_tests door_tests launcher_tests listgen_tests lumacmd_tests)
# lumalist and lumacmd too: their tests run the real programs
cmake --build build-asan -j"$(nproc)" --target "${tests[@]}" lumalist lumacmd
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" \
  -R '^(platform|kit|door|launcher|listgen|lumacmd)_tests$'

# The kit and the door once more under ThreadSanitizer: the local copy of a
# picture is drawn on a thread of its own beside the caller's line.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" >/dev/null
cmake --build build-tsan -j"$(nproc)" --target kit_tests door_tests
TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build-tsan --output-on-failure -j"$(nproc)" -R '^(kit|door)_tests$'
