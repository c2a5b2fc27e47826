#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each on its corpus for FUZZ_SECONDS (default 30). A crash, leak or
# sanitizer report fails the run; the input that caused it is left in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQV_FUZZ=ON -DQV_BUILD_QT=OFF -DQV_BUILD_TESTS=OFF >/dev/null
targets=$(sed -n 's/^qv_fuzz(\([a-z_]*\) .*/\1/p' fuzz/CMakeLists.txt)
cmake --build build-fuzz -j2 --target $targets
for target in $targets; do
  corpus=fuzz/corpus/${target%_fuzz}
  work=build-fuzz/corpus/${target%_fuzz}
  mkdir -p "$work"
  echo "== $target (${seconds}s)"
  (cd build-fuzz && "./fuzz/$target" -max_total_time="$seconds" -max_len=70000 \
     -print_final_stats=0 "../$work" "../$corpus" 2>&1 | tail -n 3)
done
