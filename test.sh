#!/usr/bin/env bash
# Everything CI checks, in order, stopping at the first failure: the format check, the build
# with warnings as errors and its tests (Qt ones offscreen), the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the fuzz targets (30 s each).
# Installs the Debian 12 packages it needs when they are missing.
set -euo pipefail
cd "$(dirname "$0")"

. tools/packages.sh
install_missing test.sh "${viewer_packages[@]}" git xvfb xauth poppler-utils clang \
  libclang-rt-14-dev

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
(cd build && QT_QPA_PLATFORM=offscreen ctest -j2 --output-on-failure)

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
