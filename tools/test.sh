#!/usr/bin/env bash
# Installs what is missing, then builds ZELTORA and runs every test headless
# in each build: with AddressSanitizer and UndefinedBehaviorSanitizer (Debug);
# the tests that run our own threads with ThreadSanitizer (Debug); and every
# test optimised (Release), where timing and inlining differ.
# Extra arguments go to every ctest run. Fails when any build or run fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/install-deps.sh"

jobs="$(nproc)"
# Many tests wait (for frames, timers, a window to settle) more than they
# compute: twice as many as there are cores keep the cores busy. A step's
# tests run alone, not beside the next step's build: the checkers' picture
# tests then took past their five minutes on two cores.
waiting_tests=$((jobs * 2))
# Release tests compute little and wait the most: three per core.
release_tests=$((jobs * 3))
# The thread checker's tests compute most of the time, but its heavy ones wait
# for frames too: one per core left a fifth of the cores idle, three on two
# cores took a third less time.
tsan_tests=$((jobs + (jobs + 1) / 2))
export QT_QPA_PLATFORM=offscreen
status=0

# Ninja schedules the whole build at once; a folder made by another generator
# is started afresh, since CMake cannot switch a folder's generator.
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi

# run_build NAME FOLDER TARGET LABEL TESTS_AT_ONCE CMAKE_ARGS...: an empty
# TARGET builds everything, an empty LABEL runs every test.
run_build() {
  local name="$1" build="$2" target="$3" label="$4" test_jobs="$5"
  shift 5
  echo "== $name build: $build"
  local began=$SECONDS
  if [ ${#generator[@]} -gt 0 ] && [ -f "$build/CMakeCache.txt" ] \
      && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
  cmake "${generator[@]}" -S "$root" -B "$build" -DZELTORA_SHARED_LIBS=ON "$@" >/dev/null
  # The compiler touches a few hundred megabytes per file: on huge pages where
  # the kernel offers them on request, it takes a third fewer page faults.
  GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1" \
    cmake --build "$build" --parallel "$jobs" ${target:+--target "$target"}
  echo "== $name build took $((SECONDS - began)) s"
  echo "== $name tests"
  began=$SECONDS
  (cd "$build" && ctest --output-on-failure --parallel "$test_jobs" ${label:+--label-regex "^$label\$"} \
    "${ctest_args[@]}") || status=1
  echo "== $name tests took $((SECONDS - began)) s"
}

ctest_args=("$@")
# Every build links our libraries as shared libraries (ZELTORA_SHARED_LIBS):
# each test program then holds only its own code. Line tables are all the
# checkers' reports need. -O1, as the checkers' authors advise: unoptimised,
# the tests' picture loops ran five to twenty times slower than in Release.
# No benchmarks in the checkers' builds: no test runs them.
run_build "Sanitizer (Debug)" "$root/build/test" "" "" "$waiting_tests" -DCMAKE_BUILD_TYPE=Debug -DZELTORA_SANITIZE=ON \
  "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" -DZELTORA_BENCHMARKS=OFF
# Only the tests marked THREADED (tests/CMakeLists.txt) and what they link:
# the thread checker has nothing to say about the single-threaded rest.
run_build "ThreadSanitizer (Debug), threaded tests" "$root/build/test-tsan" zeltora_threaded_tests threaded "$tsan_tests" \
  -DCMAKE_BUILD_TYPE=Debug -DZELTORA_SANITIZE=OFF -DZELTORA_TSAN=ON "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" \
  -DZELTORA_BENCHMARKS=OFF
# The benchmarks are built here, so that they keep building.
run_build "Release" "$root/build/test-release" "" "" "$release_tests" -DCMAKE_BUILD_TYPE=Release -DZELTORA_SANITIZE=OFF

exit "$status"
