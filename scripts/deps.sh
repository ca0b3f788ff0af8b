# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the scripts: makes sure the Debian packages a step needs are installed.
# Usage: need_packages pkg...   (as root it installs what is missing; otherwise it prints the
# apt-get line and stops)
need_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "These Debian packages are missing. Install them with:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
}

BUILD_PACKAGES=(cmake g++ make pkg-config qt6-base-dev libgl-dev scdoc)
# Running the program: Qt's Wayland platform, which the program starts on where a Wayland
# compositor answers (its X platform comes with qt6-base-dev).
RUN_PACKAGES=(qt6-wayland)
TEST_PACKAGES=(googletest libgtest-dev xvfb xdotool x11-utils desktop-file-utils
               clang libclang-rt-dev dpkg-dev file appstream lintian fusefat dosfstools ntfs-3g
               exfat-fuse exfatprogs openssh-server openssh-client sshfs libxml2-utils weston
               python3-fusepy fuse3 python3-gi dbus-daemon at-spi2-core libglib2.0-bin)
# packaging/build-deb: Debian's build flags, dpkg-shlibdeps and file for the Depends line.
DEB_PACKAGES=(dpkg-dev file)
# scripts/run without a display: a virtual X server and the xauth that xvfb-run calls.
HEADLESS_PACKAGES=(xvfb xauth)
