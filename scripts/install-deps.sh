#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libfltk1.3-dev libjpeg-dev libpng-dev zlib1g-dev libx11-dev libxfixes-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-utils xauth fonts-dejavu-core
  clang clang-format libclang-rt-14-dev libomp-dev
  python3 python3-pil python3-numpy python3-opencv imagemagick
  libimage-exiftool-perl desktop-file-utils dpkg-dev file libjpeg-turbo-progs linux-perf
  python3-gi gir1.2-gtk-3.0 python3-xlib librsvg2-bin lintian
  libwebp-dev libgif-dev libtiff-dev libheif-dev liblcms2-dev icc-profiles-free
  webp libheif-examples libtiff-tools libavif-bin
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
