#!/usr/bin/env bash
# Checks what the project installs, from a build tree that is already built
# (build/release by default): a fresh `cmake --install` into a temporary
# prefix holds the program and only the public headers, each of which
# compiles on its own; the examples in examples/ build against it both with
# find_package and with pkg-config, rescale a real BMP file and convert
# pictures between kinds correctly;
# `cpack -G DEB` makes the program's package and the libraries' -dev package
# with the expected files, headers and dependencies, which lintian finds no
# error in; the installed desktop entry is valid.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

echo "-- install into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/quillmere"
version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")$/\1/p' \
  "$prefix/lib/cmake/Quillmere/QuillmereConfigVersion.cmake")
test -n "$version"

headers=$(cd "$prefix/include/quillmere" && find . -type f | sort | tr '\n' ' ')
expected="./fsutil/folders.h ./fsutil/path_names.h ./fsutil/text_split.h \
./imagecore/image.h ./imageio/file_kind.h ./imageio/image_files.h ./imageio/picture_limits.h \
./platform/wide_string.h ./resize/filter_numbers.h ./resize/resize_engine.h \
./rgbtools/rgbtools.h ./viewer/image_viewer.h "
if [[ "$headers" != "$expected" ]]; then
  echo "installed headers: $headers" >&2
  echo "expected:          $expected" >&2
  exit 1
fi
for header in $headers; do
  echo "#include \"${header#./}\"" |
    c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$prefix/include/quillmere" -x c++ -
done
if grep -rqF "$PWD" "$prefix/lib/cmake" "$prefix/lib/pkgconfig"; then
  echo "the installed package refers to the source or build tree" >&2
  exit 1
fi

# pillow_24bit.bmp and pillow_32bit.bmp are 37 x 23, RGB and RGBA; the .rgb
# and .rgba files beside them hold the pixels Pillow decodes.
data=tests/data/bmp
check_output() {  # output.png width height expected-pixels-or-empty
  /usr/bin/python3 - "$@" <<'PY'
import sys
from PIL import Image
path, w, h, expected = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
image = Image.open(path)
assert image.size == (w, h), f"{path}: size {image.size}, expected {(w, h)}"
assert image.format == ("PNG" if path.endswith(".png") else "JPEG"), f"{path}: {image.format}"
if expected:
    with open(expected, "rb") as f:
        assert image.tobytes() == f.read(), f"{path}: pixels differ from {expected}"
PY
}

echo "-- examples built with find_package"
cmake -S examples -B "$tmp/example" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
ninja -C "$tmp/example" >/dev/null
# At its own size the rescale is an exact copy of the decoded pixels.
"$tmp/example/rescale_bmp" "$data/pillow_24bit.bmp" 37 23 "$tmp/same.png"
check_output "$tmp/same.png" 37 23 "$data/pillow_24bit.rgb"
"$tmp/example/rescale_bmp" "$data/pillow_32bit.bmp" 80 11 "$tmp/wide.png"
check_output "$tmp/wide.png" 80 11 ""
if "$tmp/example/rescale_bmp" "$data/manifest.txt" 10 10 "$tmp/none.png" 2>/dev/null; then
  echo "rescale_bmp accepted a file that is not a BMP" >&2
  exit 1
fi
check_convert() {  # convert_image
  local convert=$1 reason
  "$convert" "$data/pillow_32bit.bmp" "$tmp/converted.png"
  check_output "$tmp/converted.png" 37 23 "$data/pillow_32bit.rgba"
  "$convert" "$tmp/converted.png" "$tmp/converted.jpg" 80 11
  check_output "$tmp/converted.jpg" 80 11 ""
  reason=$("$convert" "$data/manifest.txt" "$tmp/none.png" 2>&1 || true)
  if [[ "$reason" != *"not a picture kind known"* ]] || [[ -e "$tmp/none.png" ]]; then
    echo "convert_image did not refuse a file that is no picture: $reason" >&2
    exit 1
  fi
}
check_convert "$tmp/example/convert_image"

echo "-- examples built with pkg-config"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
for library in rgbtools resize imageio viewer fsutil; do
  pkg-config --exists --print-errors "quillmere-$library"
done
test "$(pkg-config --modversion quillmere-rgbtools)" = "$version"
# shellcheck disable=SC2046  # pkg-config's flags are meant to split
c++ -std=c++17 -Wall -Wextra -Werror examples/rescale_bmp.cpp -o "$tmp/rescale_pc" \
  $(pkg-config --cflags --libs quillmere-imageio)
"$tmp/rescale_pc" "$data/pillow_32bit.bmp" 37 23 "$tmp/same32.png"
check_output "$tmp/same32.png" 37 23 "$data/pillow_32bit.rgba"
# shellcheck disable=SC2046
c++ -std=c++17 -Wall -Wextra -Werror examples/convert_image.cpp -o "$tmp/convert_pc" \
  $(pkg-config --cflags --libs quillmere-imageio)
check_convert "$tmp/convert_pc"

echo "-- Debian packages"
(cd "$build" && cpack -G DEB -B "$tmp/deb" >/dev/null)
arch=$(dpkg --print-architecture)
deb=$tmp/deb/quillmere_${version}_$arch.deb
dev_deb=$tmp/deb/quillmere-dev_${version}_$arch.deb
test -f "$deb" && test -f "$dev_deb"
test "$(dpkg-deb -f "$deb" Version)" = "$version"
test "$(dpkg-deb -f "$dev_deb" Version)" = "$version"
contains() {  # package files...
  local package=$1 contents file
  shift
  contents=$(dpkg-deb -c "$package" | awk '{print $6}')
  for file in "$@"; do
    grep -qxF "$file" <<<"$contents" || { echo "$file is not in $package" >&2; exit 1; }
  done
}
contains "$deb" ./usr/bin/quillmere ./usr/share/applications/quillmere.desktop \
  ./usr/share/icons/hicolor/scalable/apps/quillmere.svg \
  ./usr/share/icons/hicolor/48x48/apps/quillmere.png ./usr/share/man/man1/quillmere.1.gz \
  ./usr/share/doc/quillmere/copyright ./usr/share/doc/quillmere/changelog.gz
contains "$dev_deb" ./usr/lib/cmake/Quillmere/QuillmereConfig.cmake \
  ./usr/lib/cmake/Quillmere/QuillmereConfigVersion.cmake \
  ./usr/lib/pkgconfig/quillmere-rgbtools.pc ./usr/lib/libquillmere_rgbtools.a \
  ./usr/lib/pkgconfig/quillmere-imageio.pc ./usr/lib/libquillmere_imageio.a \
  ./usr/share/doc/quillmere-dev/copyright ./usr/share/doc/quillmere-dev/changelog.gz
if grep -qE '^\./usr/(include|lib)/' <<<"$(dpkg-deb -c "$deb" | awk '{print $6}')"; then
  echo "the program's package holds library files" >&2
  exit 1
fi
deb_headers=$(dpkg-deb -c "$dev_deb" | awk '{print $6}' | grep '^\./usr/include/quillmere/.*\.h$' |
  sed 's|^\./usr/include/quillmere|.|' | sort | tr '\n' ' ')
if [[ "$deb_headers" != "$expected" ]]; then
  echo "headers in the package: $deb_headers" >&2
  exit 1
fi
# dpkg-shlibdeps names the packages of the shared libraries the program
# links; libpng, libjpeg and X11 come in through FLTK's, the WebP, GIF, TIFF
# and HEIF libraries through the decode layer.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for package in libc6 libstdc++6 libgomp1 libfltk1.3 libfltk-images1.3 libwebp7 libwebpdemux2 \
  libgif7 libtiff6 libheif1; do
  grep -qxF "$package" <<<"$names" || { echo "Depends lacks $package: $depends" >&2; exit 1; }
done
# The development packages of what find_package and pkg-config pull in.
dev_depends=$(dpkg-deb -f "$dev_deb" Depends)
for package in libfltk1.3-dev libpng-dev libjpeg-dev libx11-dev zlib1g-dev; do
  grep -qF "$package" <<<"$dev_depends" ||
    { echo "quillmere-dev's Depends lacks $package: $dev_depends" >&2; exit 1; }
done
echo "-- lintian"
lintian --fail-on error "$deb" "$dev_deb"

echo "-- desktop entry"
desktop-file-validate "$prefix/share/applications/quillmere.desktop"
echo "package checks passed"
