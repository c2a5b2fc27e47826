#!/usr/bin/env bash
# Builds the viewer into build/ (installing what the build needs on Debian 12 when it is
# missing) and runs it on FILE, or on the welcome sample without one.
set -euo pipefail
# No cd: FILE is taken from where the user stands.
top=$(cd "$(dirname "$0")" && pwd)

. "$top/tools/packages.sh"
install_missing run.sh "${viewer_packages[@]}"

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" -j2 --target quilvane

if (($# == 0)); then set -- "$top/samples/welcome.txt"; fi
exec "$top/build/quilvane" "$@"
