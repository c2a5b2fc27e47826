#!/usr/bin/env bash
# Builds the viewer into build/ (installing what the build needs on Debian 12 when it is
# missing) and runs it on FILE, or on the welcome sample without one.
set -euo pipefail
# No cd: FILE is taken from where the user stands.
top=$(cd "$(dirname "$0")" && pwd)

packages=(cmake g++ make libgtest-dev qt6-base-dev libgl-dev fonts-dejavu-core clang-format)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
if ((${#missing[@]})); then
  echo "run.sh: installing ${missing[*]}"
  if [ "$(id -u)" = 0 ]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j2 --target quilvane

if (($# == 0)); then set -- "$top/samples/welcome.txt"; fi
exec "$top/build/quilvane" "$@"
