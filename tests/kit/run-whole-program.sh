#!/usr/bin/env bash
# Runs one test program whole: all its tests in one process, in a random order, so that a test
# which leaves a global behind fails here. Usage: run-whole-program.sh PROGRAM LOG [ARGS...]
#
# Standard output carries GoogleTest's report (failures and the summary only). The program's own log lines, on standard error, go to LOG; on a
# failure the sanitizer reports among them and their last lines are shown too.
set -uo pipefail
program="$1"
log="$2"
shift 2

# Each program gets an X display of its own when it can: window tests of programs run in parallel
# on one display take each other's focus and move each other's pointer.
if command -v Xvfb >/dev/null 2>&1 && [ -z "${VESK_SHARED_DISPLAY:-}" ]; then
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
    xvfb_pid=$!
    trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
    for _ in $(seq 200); do
        [ -s "$display_file" ] && break
        sleep 0.05
    done
    if [ -s "$display_file" ]; then
        export DISPLAY=":$(head -n 1 "$display_file")"
    else
        echo "---- no display of its own: the shared one is used"
    fi
fi

# The order's seed is chosen here so that a failure names it: --gtest_random_seed repeats it.
seed=$(( (RANDOM % 99999) + 1 ))
report=$(mktemp)
run_program() {
    "$program" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 "$@" 2>"$log" | tee "$report"
    return "${PIPESTATUS[0]}"
}

# LeakSanitizer's thread stop at exit sometimes crashes on its own ("Tracer caught signal"), after
# every test has passed and before any leak is looked for. That is no test failing: the leak check
# never ran. The program then runs once more in the same order so the check does run; a failed
# test or a leak report is never run again.
leak_checker_crashed() {
    grep -q "^Tracer caught signal" "$log" &&
        grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
        ! grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log" &&
        grep -q "^\[  PASSED  \]" "$report" && ! grep -q "^\[  FAILED  \]" "$report"
}

run_program "$@"
status=$?
if [ "$status" -ne 0 ] && leak_checker_crashed; then
    mv "$log" "$log.leak-checker-crash"
    echo "---- the leak checker crashed at exit after every test passed (its log: $log.leak-checker-crash);"
    echo "---- the program runs once more with the same seed for its leak check"
    run_program "$@"
    status=$?
fi
rm -f "$report"
if [ "$status" -ne 0 ]; then
    echo "---- $(basename "$program") failed (status $status) with --gtest_shuffle --gtest_random_seed=$seed;"
    echo "---- its log lines are in $log"
    echo "---- sanitizer reports:"
    grep -E -A40 "^==[0-9]+==(ERROR|WARNING)|runtime error:|LeakSanitizer" "$log" | head -n 400
    echo "---- the last log lines:"
    tail -n 40 "$log"
fi
exit "$status"
