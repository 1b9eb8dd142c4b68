#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
  libgtest-dev googletest
  qt6-qpa-plugins
  clang
  # The desktop files' validators, the Debian package (cpack reads library
  # dependencies with file and dpkg-shlibdeps) and the desktop runs under a
  # virtual display (scripts/desktop-check.sh).
  desktop-file-utils appstream file dpkg-dev
  xvfb xauth xdotool python3
  # The same under Wayland: weston's headless backend, Qt's Wayland plugin,
  # and ImageMagick to compare its screenshots with those under X11.
  weston qt6-wayland imagemagick
  # Debian's own judgement of the package `make package` builds
  # (scripts/desktop-check.sh fails on any error or warning it reports).
  lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO=sudo
  else
    echo "Please run as root (apt-get needs it) or install: ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
