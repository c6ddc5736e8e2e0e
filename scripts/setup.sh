#!/usr/bin/env bash
# Installs the Debian packages Tiptoe builds and tests with, if any are missing.
# As root it runs apt-get itself; otherwise it prints the one line to run and fails.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache clang clang-format-14 clang-tidy-14
  libsdl2-dev libsdl2-mixer-dev libgl-dev libx11-dev zlib1g-dev libimgui-dev fonts-dejavu-core
  libbullet-dev librecast-dev libglm-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri xdotool
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Tiptoe needs these Debian packages. Run:"
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
