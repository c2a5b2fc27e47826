# Sourced by run.sh, test.sh and bench.sh: installs the Debian packages given that are missing
# (apt-get as root, sudo apt-get otherwise), and nothing when all are there.
install_missing() {
  local who=$1 package missing=()
  shift
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "$who: installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" = 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}

# What building and running the viewer needs.
viewer_packages=(cmake g++ make libgtest-dev qt6-base-dev libgl-dev fonts-dejavu-core clang-format
  libncurses-dev tmux imagemagick xdotool pkg-config zlib1g-dev liblzma-dev libzstd-dev)

# What tools/package.sh needs to make and check the Debian package (dpkg-shlibdeps is in
# dpkg-dev).
package_packages=(dpkg-dev lintian desktop-file-utils)

# What tools/gen_charcells.py reads to regenerate platform/core/charcells_tables.h (not needed
# to build: the tables are committed).
charcells_packages=(unicode-data python3)
