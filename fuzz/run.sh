#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into FUZZ_BUILD (default build-fuzz/, configured here when it is new; ./test.sh passes its
# sanitizer tree; JOBS parallel jobs, default 2) and runs each on its corpus for FUZZ_SECONDS
# (default 30). Every target runs even after one fails; a crash, leak, timeout or sanitizer
# report fails the run, and the input that caused it is left in the tree with the target's log
# beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
build=${FUZZ_BUILD:-build-fuzz}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_FUZZ=ON -DQV_BUILD_QT=OFF -DQV_BUILD_TESTS=OFF >/dev/null
fi
targets=$(sed -n 's/^qv_fuzz(\([a-z_]*\) .*/\1/p' fuzz/CMakeLists.txt)
cmake --build "$build" -j"${JOBS:-2}" --target $targets
failed=()
for target in $targets; do
  corpus=fuzz/corpus/${target%_fuzz}
  work=$build/corpus/${target%_fuzz}
  log=$build/$target.log
  mkdir -p "$work"
  echo "== $target (${seconds}s)"
  # -timeout catches a hang on one input; the scratch corpus keeps what was learnt between runs.
  if (cd "$build" && "./fuzz/$target" -max_total_time="$seconds" -max_len=70000 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "../$work" "../$corpus" >"../$log" 2>&1); then
    grep -E '^stat::number_of_executed_units|^Done' "$log" || true
  else
    failed+=("$target")
    grep -E -A 12 'ERROR|SUMMARY|deadly|runtime error' "$log" | head -n 40 || true
    echo "-- $target failed; full log in $log"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]}"
  exit 1
fi
echo "all fuzz targets passed"
