#!/usr/bin/env bash
# Installs what is missing, then builds ZELTORA and runs every test headless
# in each build: with AddressSanitizer and UndefinedBehaviorSanitizer (Debug),
# and optimised (Release), where timing and inlining differ; then builds the
# tests that run our own threads with ThreadSanitizer (Debug) and runs them.
# Extra arguments go to every ctest run. Fails when any build or run fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install-deps.sh"

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
status=0

# run_build NAME FOLDER TARGET LABEL CMAKE_ARGS...: an empty TARGET builds
# everything, an empty LABEL runs every test.
run_build() {
  local name="$1" build="$2" target="$3" label="$4"
  shift 4
  echo "== $name build: $build"
  cmake -S "$root" -B "$build" "$@" >/dev/null
  cmake --build "$build" --parallel "$jobs" ${target:+--target "$target"}
  echo "== $name tests"
  (cd "$build" && ctest --output-on-failure --parallel "$jobs" ${label:+--label-regex "^$label\$"} "${ctest_args[@]}") \
    || status=1
}

ctest_args=("$@")
# Line tables are all the checkers' reports need: full debug info in every
# statically linked test program made this build larger still. With them it
# takes about 7 GB of disk.
run_build "Sanitizer (Debug)" "$root/build/test" "" "" -DCMAKE_BUILD_TYPE=Debug -DZELTORA_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1
run_build "Release" "$root/build/test-release" "" "" -DCMAKE_BUILD_TYPE=Release -DZELTORA_SANITIZE=OFF
# Only the tests marked THREADED (tests/CMakeLists.txt) and what they link:
# the thread checker has nothing to say about the single-threaded rest. -O1,
# as the checker's authors advise: unoptimised, its picture loops run several
# times slower still.
run_build "ThreadSanitizer (Debug), threaded tests" "$root/build/test-tsan" zeltora_threaded_tests threaded \
  -DCMAKE_BUILD_TYPE=Debug -DZELTORA_SANITIZE=OFF -DZELTORA_TSAN=ON "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1"

exit "$status"
