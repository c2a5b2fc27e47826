#!/usr/bin/env bash
# Everything CI checks, in order, stopping at the first failure: the format check, the build
# with warnings as errors and its tests (ctest runs the Qt ones offscreen), a Release build with
# warnings as errors and every benchmark run once on small inputs (a smoke run, not timed), the
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets (30 s each).
# Installs the Debian 12 packages it needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")"

. tools/packages.sh
install_missing test.sh "${viewer_packages[@]}" git xvfb xauth poppler-utils clang \
  libclang-rt-14-dev libbenchmark-dev

echo "== format"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror
else
  find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 -r clang-format --dry-run -Werror
fi

echo "== build (warnings are errors)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON -DQV_BUILD_TESTS=ON >/dev/null
cmake --build build -j2

echo "== tests"
(cd build && ctest -j2 --output-on-failure)

echo "== Release build (warnings are errors) with the benchmarks"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQV_WERROR=ON -DQV_BUILD_TESTS=OFF \
  -DQV_BUILD_BENCH=ON >/dev/null
cmake --build build-release -j2

echo "== benchmarks (each once, on small inputs: a smoke run, not timed)"
smoke=$PWD/build-release/bench-smoke
rm -rf "$smoke"
mkdir -p "$smoke"
gen=build-release/bench/gendata
# The names bench.sh gives its inputs, a few KB each.
"$gen" text "$smoke/text3m.txt" 65536
"$gen" lf "$smoke/lf3m.txt" 65536
"$gen" random "$smoke/random1m.bin" 16384
"$gen" longlines "$smoke/lines98m.txt" 40 1500
for program in build-release/bench/*_bench; do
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

echo "== build with sanitizers"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_SANITIZE=ON -DQV_BUILD_QT=OFF \
  -DQV_BUILD_TESTS=ON >/dev/null
cmake --build build-asan -j2

echo "== tests under sanitizers"
(cd build-asan &&
  ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest -j2 --output-on-failure)

if [ -f fuzz/run.sh ]; then
  echo "== fuzz"
  FUZZ_SECONDS=30 bash fuzz/run.sh
fi
echo "test.sh: all passed"
