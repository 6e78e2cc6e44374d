#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in two
# configurations: the test configuration (warnings as errors, AddressSanitizer,
# UndefinedBehaviorSanitizer, LeakSanitizer) and the optimised one (Release,
# warnings as errors), whose timing and object layout are the ones users meet.
# Arguments go to both ctest runs. Both run to their end; the script fails if
# either does.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh
# The script installed the X server, the window manager and the typing tool:
# the test of keys at a real display runs, and a skip there is a failure.
export VEK_DISPLAY_REQUIRED=1
jobs=$(nproc)
# Most tests spend their time waiting on a line, a device's answer or a
# window's timer rather than on a core: four tests a core keep the cores busy
# (on two cores the optimised suite took 275 s at two at a time, 83 s at eight),
# up to what the memory of a sanitizer run allows.
test_jobs=$((jobs * 4))
if [ "$test_jobs" -gt 12 ]; then test_jobs=12; fi
export QT_QPA_PLATFORM=offscreen
status=0
# The compilers and the linker ask glibc for their heaps in huge pages:
# faulting fresh memory in 4 KB at a time took 8% of a sanitizer build's
# time, in the kernel of a virtual machine, and 5% in huge pages. The tests
# keep the allocator users meet.
build_env=(env GLIBC_TUNABLES=glibc.malloc.hugetlb=1)

# Each phase's minutes, for the record of what a cold run costs.
phase_start=$SECONDS
phase_done() {
  printf '%s: %d min %d s\n' "$1" $(((SECONDS - phase_start) / 60)) $(((SECONDS - phase_start) % 60)) >&2
  phase_start=$SECONDS
}

# The tests' diagnostic logs go to a folder of each build's own (a memory file
# system where there is one) and grow with every run: each run starts with
# none, and the last run's stay for a look after a failure.
# Where a memory file system has too little room (a container's small
# /dev/shm), the logs stay in the build tree.
log_dir_option() {
  local free
  free=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
  if [ "${free:-0}" -lt 2000000 ]; then echo "-DVEK_TEST_LOG_DIR=$PWD/$1/test-logs"; fi
}
clear_test_logs() {
  local dir
  dir=$(sed -n 's/^VEK_TEST_LOG_DIR:[A-Z]*=//p' "$1/CMakeCache.txt")
  if [ -n "$dir" ]; then rm -rf "$dir"; fi
}

# The sanitizer configuration is compiled by clang where it is installed:
# GCC 12 took twice as long over the same instrumented units, a third of it in
# assembling the text it writes, where clang emits the objects itself. The
# optimised configuration stays with GCC, the compiler of the program users
# run, so that both compilers' warnings hold.
sanitizer_compiler=()
if command -v clang++ >/dev/null; then
  sanitizer_compiler=(-DCMAKE_CXX_COMPILER=clang++)
  # A folder another compiler configured is configured afresh: CMake would
  # drop its cache itself, and with it every option given below.
  if [ -f build/test/CMakeCache.txt ] &&
     ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' build/test/CMakeCache.txt; then
    rm -rf build/test/CMakeCache.txt build/test/CMakeFiles
  fi
fi
# Benchmarks measure the optimised build only: built here, they would only
# cost links.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug "${sanitizer_compiler[@]}" \
      -DVEK_WERROR=ON -DVEK_SANITIZE=ON -DVEK_TESTS=ON -DVEK_BENCH=OFF $(log_dir_option build/test) >/dev/null
"${build_env[@]}" cmake --build build/test -j "$jobs"
phase_done "sanitizer build"
clear_test_logs build/test
# Stack frames stay poisoned after their function returns, so that a handler
# or callback still holding a finished scope's locals is caught. Freed memory
# waits 64 MB of later frees before it is used again, not the default 256: a
# quarter of the phase went to the kernel, faulting in the fresh pages eight
# programs at a time took while their quarantines filled, and a test touches
# a freed object long before that much more is freed.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:quarantine_size_mb=64 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/test --output-on-failure -j "$test_jobs" --timeout 900 "$@" || status=1
phase_done "sanitizer tests"

# Its own folder: tools/run.sh keeps build/release for the program alone.
# The fuzz replays ran under the sanitizers above, which see all an optimised
# replay would and more. The code is optimised at -O2, the level of the
# program tools/run.sh builds, rather than Release's -O3, which took an eighth
# more time over a family's batch.
# Both builds compile in batches, the sanitizer one with precompiled headers,
# which the single-file build (-DVEK_UNITY=OFF) has not: this one batches
# each target's files in reverse order, so that what a file takes from the
# files before it in one build's batch, the other build does not give it.
cmake -S . -B build/test-release -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
      -DVEK_WERROR=ON -DVEK_SANITIZE=OFF -DVEK_TESTS=ON -DVEK_BENCH=ON -DVEK_FUZZ_REPLAYS=OFF \
      -DVEK_UNITY_REVERSED=ON -DVEK_FUZZ_ALONE=ON $(log_dir_option build/test-release) >/dev/null
"${build_env[@]}" cmake --build build/test-release -j "$jobs"
phase_done "optimised build"
# Each fuzz target as the long-run fuzz build makes it (README): its file
# alone, linked with its own library only.
"${build_env[@]}" cmake --build build/test-release -j "$jobs" --target vek_fuzz_alone
phase_done "fuzz targets alone"
clear_test_logs build/test-release
ctest --test-dir build/test-release --output-on-failure -j "$test_jobs" --timeout 900 "$@" || status=1
phase_done "optimised tests"

exit "$status"
