#!/usr/bin/env bash
# Everything CI checks, in order, stopping at the first failure: the format check; a Release
# build with warnings as errors holding the tests and every benchmark, its tests (ctest runs the
# Qt ones offscreen) and each benchmark run once on small inputs (a smoke run, not timed); then
# one clang tree under AddressSanitizer and UndefinedBehaviorSanitizer, the desktop backend
# included, for the tests and the fuzz targets (30 s each), and a small clang tree under
# ThreadSanitizer for the worker threads' tests. Few trees keep the run short on a small
# machine. Installs the Debian 12 packages it needs when they are missing.
#
#   ./test.sh [format|build|tests|bench|sanitizers|threads|fuzz]
#
# With a stage, only that one, with what it needs of the earlier ones (tests and bench build
# the Release tree; sanitizers and fuzz the clang tree; threads a clang tree under
# ThreadSanitizer for the tests of the worker threads; tests builds no sanitizer tree). JOBS
# sets the parallel jobs of the builds and of ctest (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")"

stage=${1:-all}
case "$stage" in
  all | format | build | tests | bench | sanitizers | threads | fuzz) ;;
  *)
    echo "usage: ./test.sh [format|build|tests|bench|sanitizers|threads|fuzz]" >&2
    exit 2
    ;;
esac
jobs=${JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "test.sh: JOBS must be a number of jobs, not \"$jobs\"" >&2
  exit 2
fi

. tools/packages.sh
install_missing test.sh "${viewer_packages[@]}" git xvfb xauth poppler-utils clang \
  libclang-rt-14-dev libbenchmark-dev gzip pigz xz-utils zstd

run_format() {
  echo "== format"
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
  else
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
      xargs -0 -r clang-format --dry-run -Werror
  fi
}

built=
run_build() {
  [ -z "$built" ] || return 0
  echo "== build (Release, warnings are errors, tests and benchmarks)"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON -DQV_BUILD_TESTS=ON \
    -DQV_BUILD_BENCH=ON >/dev/null
  cmake --build build -j"$jobs"
  built=yes
}

run_tests() {
  run_build
  echo "== tests"
  (cd build && ctest -j"$jobs" --output-on-failure)
}

run_bench() {
  run_build
  echo "== benchmarks (each once, on small inputs: a smoke run, not timed)"
  local smoke=$PWD/build/bench-smoke
  rm -rf "$smoke"
  mkdir -p "$smoke"
  local gen=build/bench/gendata
  # The names bench.sh gives its inputs, a few KB each.
  "$gen" text "$smoke/text3m.txt" 65536
  "$gen" lf "$smoke/lf3m.txt" 65536
  "$gen" random "$smoke/random1m.bin" 16384
  "$gen" longlines "$smoke/lines98m.txt" 40 1500
  local program path out
  for program in build/bench/*_bench; do
    [ -x "$program" ] || continue
    path=$PWD/$program
    out=$(cd "$smoke" && "$path" --benchmark_min_time=0.000001 2>&1) || {
      echo "$out"
      echo "test.sh: $program failed"
      exit 1
    }
    if grep -q "ERROR OCCURRED" <<<"$out"; then
      echo "$out"
      echo "test.sh: $program reported an error"
      exit 1
    fi
    echo "$program: $(grep -c '^BM_' <<<"$out") benchmarks ran"
  done
}

sanitized=
run_sanitizer_build() {
  [ -z "$sanitized" ] || return 0
  echo "== build with sanitizers (clang: tests, desktop backend, fuzz targets)"
  # Line tables are enough for the reports' stacks and keep the build short.
  cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_FUZZ=ON -DQV_BUILD_QT=ON -DQV_BUILD_TESTS=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" >/dev/null
  cmake --build build-san -j"$jobs"
  sanitized=yes
}

run_sanitizers() {
  run_sanitizer_build
  echo "== tests under sanitizers"
  (cd build-san &&
    ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
    LSAN_OPTIONS=suppressions=$PWD/../tests/sanitizers/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    ctest -j"$jobs" --output-on-failure)
}

# The worker threads (the search engine's, the filter view's, the pipe spool's and the messages
# they post) under ThreadSanitizer.
run_threads() {
  echo "== worker threads under ThreadSanitizer"
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_TSAN=ON -DQV_BUILD_QT=OFF -DQV_BUILD_TESTS=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" >/dev/null
  cmake --build build-tsan -j"$jobs" --target search_engine_tests platform_tests shell_tests \
    search_tests
  TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/search_engine/search_engine_tests \
    --gtest_filter='FindJob*:*Filter*:*Segment*' --gtest_brief=1
  TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/shell/shell_tests \
    --gtest_filter='FilterTest*' --gtest_brief=1
  TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/search/search_tests \
    --gtest_filter='CountAndFind*' --gtest_brief=1
  TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/platform/platform_tests \
    --gtest_filter='CoreThreads*:PipeSpool*' --gtest_brief=1
}

run_fuzz() {
  run_sanitizer_build
  echo "== fuzz"
  FUZZ_BUILD=build-san FUZZ_SECONDS=30 JOBS=$jobs bash fuzz/run.sh
}

case "$stage" in
  format) run_format ;;
  build) run_build ;;
  tests) run_tests ;;
  bench) run_bench ;;
  sanitizers) run_sanitizers ;;
  threads) run_threads ;;
  fuzz) run_fuzz ;;
  all)
    run_format
    run_tests
    run_bench
    run_sanitizers
    run_threads
    run_fuzz
    echo "test.sh: all passed"
    ;;
esac
