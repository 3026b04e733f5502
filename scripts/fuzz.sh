#!/usr/bin/env bash
# Builds the libFuzzer targets of the hex, S-record, ELF, UF2, TI-TXT, VMEM and layout readers
# with clang, AddressSanitizer and UBSan, and runs each for SECONDS (default 60) from the
# committed seeds; READER names (intelhex srecord elf uf2 titxt vmem layout) run only those. A
# crash is left as build-fuzz/crash-* and stops the script. Not part of ./test.sh.
# Usage: scripts/fuzz.sh [SECONDS [READER...]]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
readers=(intelhex srecord elf uf2 titxt vmem layout)
[ $# -le 1 ] || readers=("${@:2}")

scripts/install-deps.sh
scripts/install-deps.sh clang libclang-rt-14-dev

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQUORVEL_FUZZ=ON -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${readers[@]/#/fuzz_}" >/dev/null

for reader in "${readers[@]}"; do
    work=build-fuzz/corpus-$reader
    mkdir -p "$work"
    echo "== $reader: $seconds s"
    build-fuzz/tests/fuzz/fuzz_$reader -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -artifact_prefix=build-fuzz/ -print_final_stats=1 "$work" tests/fuzz/corpus/$reader 2>&1 \
        | grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|==[0-9]+==ERROR|SUMMARY)' || true
    if ls build-fuzz/crash-* build-fuzz/timeout-* build-fuzz/leak-* >/dev/null 2>&1; then
        echo "$reader: a crash, hang or leak was found; see build-fuzz/" >&2
        exit 1
    fi
done
