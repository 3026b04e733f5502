#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its figures and its ratio to the baseline
# measured in the same run. Needs about 6 GiB of free disk in $QUORVEL_BENCH_DIR (default /tmp).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target bench_crc bench_merge bench_memory bench_formats

echo "== CRC-32 throughput: 256 MiB buffer and a 1 MiB cache-warm piece (cores: $(nproc))"
build/bench/bench_crc
echo
echo "== Whole merge of two images (MiB per image), page cache warm"
build/bench/bench_merge
echo
echo "== Writing a 64 MiB image as Intel HEX and UF2, and reading it back from Intel HEX, S-records and UF2"
build/bench/bench_formats
echo
echo "== Peak memory, info and diff included"
build/bench/bench_memory
