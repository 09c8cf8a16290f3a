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
# compute: twice as many as there are cores keep the cores busy.
test_jobs=$((jobs * 2))
export QT_QPA_PLATFORM=offscreen
status=0

# Ninja schedules the whole build at once; a folder made by another generator
# is started afresh, since CMake cannot switch a folder's generator.
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi

# A step's tests run while the next step builds, in the time their waits leave
# the cores; their output is shown when they end. Never two steps' tests at
# once: they would share the cores' timing, the network camera's ports and
# the screen.
tests_pid=""
tests_log=""
tests_name=""
finish_tests() {
  [ -n "$tests_pid" ] || return 0
  local rc=0
  wait "$tests_pid" || rc=$?
  echo "== $tests_name tests (ended after $((SECONDS - tests_start)) s)"
  cat "$tests_log"
  rm -f "$tests_log"
  tests_pid=""
  [ "$rc" -eq 0 ] || status=1
}
trap finish_tests EXIT

# run_build NAME FOLDER TARGET LABEL CMAKE_ARGS...: an empty TARGET builds
# everything, an empty LABEL runs every test.
run_build() {
  local name="$1" build="$2" target="$3" label="$4"
  shift 4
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
  finish_tests
  tests_name="$name"
  tests_log="$(mktemp)"
  tests_start=$SECONDS
  (cd "$build" && ctest --output-on-failure --parallel "$test_jobs" ${label:+--label-regex "^$label\$"} \
    "${ctest_args[@]}") >"$tests_log" 2>&1 &
  tests_pid=$!
}

ctest_args=("$@")
# Every build links our libraries as shared libraries (ZELTORA_SHARED_LIBS):
# each test program then holds only its own code. Line tables are all the
# checkers' reports need. -O1, as the checkers' authors advise: unoptimised,
# the tests' picture loops ran five to twenty times slower than in Release.
# No benchmarks in the checkers' builds: no test runs them.
run_build "Sanitizer (Debug)" "$root/build/test" "" "" -DCMAKE_BUILD_TYPE=Debug -DZELTORA_SANITIZE=ON \
  "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" -DZELTORA_BENCHMARKS=OFF
# Only the tests marked THREADED (tests/CMakeLists.txt) and what they link:
# the thread checker has nothing to say about the single-threaded rest.
run_build "ThreadSanitizer (Debug), threaded tests" "$root/build/test-tsan" zeltora_threaded_tests threaded \
  -DCMAKE_BUILD_TYPE=Debug -DZELTORA_SANITIZE=OFF -DZELTORA_TSAN=ON "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" \
  -DZELTORA_BENCHMARKS=OFF
# Last, since its tests are the shortest and wait the most. The benchmarks are
# built here, so that they keep building.
run_build "Release" "$root/build/test-release" "" "" -DCMAKE_BUILD_TYPE=Release -DZELTORA_SANITIZE=OFF
finish_tests

exit "$status"
