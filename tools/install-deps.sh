#!/usr/bin/env bash
# Installs, when missing, every Debian package that building, running and testing ZELTORA needs.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  qtbase5-dev qtbase5-dev-tools libqt5svg5-dev qt5-image-formats-plugins qttranslations5-l10n
  libavcodec-dev libavutil-dev libswscale-dev libavformat-dev libyuv-dev
  libopencv-dev libopencv-contrib-dev
  libxlsxwriter-dev libminizip-dev zlib1g-dev
  python3-openpyxl python3-lxml
  libudev-dev
  fonts-noto-cjk
  xvfb xauth x11-apps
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

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
