#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer and runs it: scripts/fuzz.sh NAME SECONDS
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: scripts/fuzz.sh NAME SECONDS" >&2
    exit 2
fi
name="$1"
seconds="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"

"$root/scripts/install-deps.sh"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVESK_FUZZ=ON -DVESK_TESTS=OFF
cmake --build "$build" --target "fuzz_$name"

corpus="$build/corpus/$name"
mkdir -p "$corpus" "$build/run/$name"
# Refused inputs are logged to log.txt in the working folder: keep it out of the tree.
cd "$build/run/$name"
seeds="$root/tests/fuzz/seeds/$name"
if [ -d "$seeds" ]; then
    "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" "$corpus" "$seeds"
else
    "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" "$corpus"
fi
