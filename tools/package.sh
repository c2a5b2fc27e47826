#!/usr/bin/env bash
# Builds the Debian package in build/ (cpack -G DEB) and checks it: lintian on the package,
# desktop-file-validate on its desktop entry. With --try it is also installed (dpkg -i), run
# once in the automation mode and removed again (dpkg -r, then purged); that needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
install_missing package.sh "${viewer_packages[@]}" "${package_packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2
(cd build && cpack -G DEB >/dev/null)
deb=$(ls build/quilvane_*.deb)
echo "== $deb"
dpkg-deb -f "$deb" Package Version Depends
echo "== desktop-file-validate"
desktop-file-validate resources/quilvane.desktop
echo "== lintian"
# Reports kept on purpose are overridden, each with its reason, in docs/lintian-overrides.
lintian --fail-on error,warning "$deb"

if [ "${1:-}" = --try ]; then
  echo "== dpkg -i, a run, dpkg -r"
  dpkg -i "$deb" >/dev/null
  printf 'state lineCount\n' | quilvane --headless /usr/share/doc/quilvane/welcome.txt
  dpkg -r quilvane >/dev/null
  dpkg -P quilvane >/dev/null
  ! command -v quilvane >/dev/null
fi
echo "package.sh: $deb is clean"
