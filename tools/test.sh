#!/usr/bin/env bash
# Installs what is missing, then builds ZELTORA twice and runs every test headless
# in each build: with AddressSanitizer and UndefinedBehaviorSanitizer (Debug),
# and optimised (Release), where timing and inlining differ. Extra arguments go
# to both ctest runs. Fails when either build or either run fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install-deps.sh"

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
status=0

run_build() {
  local name="$1" build="$2"
  shift 2
  echo "== $name build: $build"
  cmake -S "$root" -B "$build" "$@" >/dev/null
  cmake --build "$build" --parallel "$jobs"
  echo "== $name tests"
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" "${ctest_args[@]}") || status=1
}

ctest_args=("$@")
# Line tables are all the checkers' reports need: full debug info in every
# statically linked test program made this build larger still. With them it
# takes about 10 GB of disk.
run_build "Sanitizer (Debug)" "$root/build/test" -DCMAKE_BUILD_TYPE=Debug -DZELTORA_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1
run_build "Release" "$root/build/test-release" -DCMAKE_BUILD_TYPE=Release -DZELTORA_SANITIZE=OFF

exit "$status"
