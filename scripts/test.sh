#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test. CTest runs each test program whole, all its
# tests in one process in a random order (tests/kit/run-whole-program.sh), so a test that leaves
# a global behind fails; the programs run side by side. Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VESK_TEST_BUILD_DIR:-$root/build/test}"

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON -DVESK_TESTS=ON
cmake --build "$build"

export VESK_HEADLESS=1
# At exit the leak checker sometimes walked a bogus dynamic-TLS range of the main thread (in
# window programs, whose GL driver is loaded at run time) and crashed ("Tracer caught signal 11").
# Not tracking __tls_get_addr keeps it off those ranges; no test program reports a leak
# reachable only from them. Locals are kept on a side stack after their function returns, so a
# write through a pointer to one that is gone is reported too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Mesa's software renderer, whatever the machine has, without its rasterizer threads: test
# programs draw side by side, and LeakSanitizer's thread stop at exit can crash on those threads.
export LIBGL_ALWAYS_SOFTWARE=1
export LP_NUM_THREADS=0
# Mesa's shader disk-cache thread has the same effect on LeakSanitizer's exit check.
export MESA_SHADER_CACHE_DISABLE=true

jobs="$(nproc)"
# Each test program runs on an X display of its own (tests/kit/run-whole-program.sh); the one made
# here is the fallback. A test that fails is a fault: no retry.
run_ctest=(ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@")
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "${run_ctest[@]}"
else
    "${run_ctest[@]}"
fi
