#!/usr/bin/env bash
# Writes small pictures of every variant the intake decodes into a folder, as
# real encoders write them, to seed the intake's fuzzer:
#   scripts/make_intake_seeds.sh FOLDER
# JPEGs from cjpeg and ImageMagick (baseline, progressive, restart markers,
# 4:2:0, 4:2:2 and 4:4:4, grey, CMYK, YCCK, Exif-turned in both byte orders),
# PNGs from Pillow and ImageMagick (grey, grey with alpha, palette, 16-bit,
# interlaced, RGBA), WebPs from cwebp, img2webp and exiftool (lossy, lossless,
# with alpha, animated, Exif-turned), GIFs from ImageMagick (plain,
# interlaced, transparent, animated), TIFFs from ImageMagick, tiffcp and
# tiffset (LZW, 16-bit, grey, with alpha, tiled, multi-page, turned by its
# Orientation tag), HEIC from heif-enc, AVIF from avifenc (with alpha,
# rotated), pictures with embedded profiles from Pillow (sRGB in a PNG, Adobe
# RGB in a JPEG and a PNG, a small CMYK press profile in an Adobe CMYK JPEG)
# and the BMP test corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert=/usr/bin/convert
"$convert" -size 19x13 plasma:fractal -depth 8 "$work/source.ppm"
"$convert" "$work/source.ppm" -colorspace gray "$work/source.pgm"

cjpeg -quality 80 "$work/source.ppm" >"$out/baseline.jpg"
cjpeg -progressive "$work/source.ppm" >"$out/progressive.jpg"
cjpeg -restart 1 "$work/source.ppm" >"$out/restart.jpg"
cjpeg -sample 2x2 "$work/source.ppm" >"$out/sampled_420.jpg"
cjpeg -sample 2x1 "$work/source.ppm" >"$out/sampled_422.jpg"
cjpeg -sample 1x1 "$work/source.ppm" >"$out/sampled_444.jpg"
cjpeg -grayscale "$work/source.pgm" >"$out/grey.jpg"
"$convert" "$work/source.ppm" -colorspace CMYK "$out/cmyk.jpg"
# libjpeg's YCCK colour space is number 5 in its list.
"$convert" "$work/source.ppm" -colorspace CMYK -define jpeg:colorspace=5 "$out/ycck.jpg"
for order in II MM; do
  cp "$out/baseline.jpg" "$out/turned_$order.jpg"
  exiftool -q -q -overwrite_original -ExifByteOrder=$order -Orientation#=6 "$out/turned_$order.jpg"
done

/usr/bin/python3 - "$work/source.ppm" "$out" <<'EOF'
import sys
from PIL import Image
source, out = Image.open(sys.argv[1]), sys.argv[2]
source.convert("L").save(f"{out}/grey.png")
source.convert("LA").save(f"{out}/grey_alpha.png")
source.convert("P").save(f"{out}/palette.png")
source.convert("L").point(lambda v: v * 257, "I").save(f"{out}/grey_16bit.png")
rgba = source.convert("RGBA")
rgba.putalpha(source.convert("L"))
rgba.save(f"{out}/alpha.png")
EOF

/usr/bin/python3 - "$work/source.ppm" "$out" <<'EOF'
import itertools
import struct
import sys
from PIL import Image, ImageCms
source, out = Image.open(sys.argv[1]), sys.argv[2]
srgb = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
source.save(f"{out}/srgb.png", icc_profile=srgb)
adobe_rgb = open("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc", "rb").read()
source.save(f"{out}/adobe_rgb.jpg", icc_profile=adobe_rgb)
source.save(f"{out}/adobe_rgb.png", icc_profile=adobe_rgb)

# The smallest CMYK profile lcms2 takes: ink amounts to Lab through a 2-point
# table (an 8-bit lut), and the white point.
def s15(v):
    return struct.pack(">i", round(v * 65536))
d50 = s15(0.9642) + s15(1.0) + s15(0.8249)
table = b""
for c, m, y, k in itertools.product(range(2), repeat=4):
    light = (1 - c) * (1 - m) * (1 - y) * (1 - k)
    table += bytes([51 + 204 * light, 128 + 50 * (m - c), 128 + 50 * (y - m)])
identity = bytes(range(256))
lut = (b"mft1" + bytes(4) + bytes([4, 3, 2, 0])
       + b"".join(s15(v) for v in (1, 0, 0, 0, 1, 0, 0, 0, 1))
       + identity * 4 + table + identity * 3)
tags = [(b"A2B0", lut), (b"wtpt", b"XYZ " + bytes(4) + d50)]
offset = 128 + 4 + 12 * len(tags)
directory, data = b"", b""
for signature, body in tags:
    directory += signature + struct.pack(">II", offset + len(data), len(body))
    data += body + bytes(-len(body) % 4)
header = (struct.pack(">I", offset + len(data)) + bytes(4) + bytes([2, 0x10, 0, 0])
          + b"prtrCMYKLab " + bytes(12) + b"acsp" + bytes(28) + d50 + bytes(48))
cmyk = header + struct.pack(">I", len(tags)) + directory + data
source.convert("CMYK").save(f"{out}/cmyk_profile.jpg", icc_profile=cmyk)
EOF

# Pillow writes no interlaced PNGs.
"$convert" "$work/source.ppm" -interlace PNG -define png:color-type=2 "$out/interlaced.png"
"$convert" "$work/source.ppm" -depth 16 -define png:bit-depth=16 -define png:color-type=2 "$out/rgb_16bit.png"
cp tests/data/bmp/*.bmp "$out/"

"$convert" "$work/source.ppm" "$work/source.png"
"$convert" "$work/source.png" -flop "$work/flop.png"
"$convert" "$work/source.png" -alpha set -channel A -evaluate set 50% +channel "$work/alpha.png"
cwebp -quiet -q 70 "$work/source.png" -o "$out/lossy.webp"
cwebp -quiet -lossless "$work/source.png" -o "$out/lossless.webp"
cwebp -quiet -q 70 "$work/alpha.png" -o "$out/alpha.webp"
img2webp -loop 0 -lossy "$work/source.png" -d 100 "$work/flop.png" -o "$out/animated.webp" 2>/dev/null
cp "$out/lossy.webp" "$out/turned.webp"
exiftool -q -q -overwrite_original -Orientation#=6 "$out/turned.webp"

"$convert" "$work/source.ppm" -colors 16 "$out/plain.gif"
"$convert" "$work/source.ppm" -colors 8 -interlace GIF "$out/interlaced.gif"
"$convert" "$work/source.png" -colors 16 -transparent "$("$convert" "$work/source.ppm" -format '%[pixel:p{0,0}]' info:)" "$out/transparent.gif"
"$convert" -delay 10 "$work/source.ppm" "$work/flop.png" -colors 16 -loop 0 "$out/animated.gif"

"$convert" "$work/source.ppm" -compress lzw "$out/plain.tiff"
"$convert" "$work/source.ppm" -depth 16 -compress none "$out/rgb_16bit.tiff"
"$convert" "$work/source.ppm" -colorspace gray "$out/grey.tiff"
"$convert" "$work/alpha.png" -compress zip "$out/alpha.tiff"
tiffcp -t -w 16 -l 16 "$out/plain.tiff" "$out/tiled.tiff"
tiffcp "$out/plain.tiff" "$out/rgb_16bit.tiff" "$out/multipage.tiff"
cp "$out/plain.tiff" "$out/turned.tiff"
tiffset -s 274 6 "$out/turned.tiff"

heif-enc -q 50 "$work/source.png" -o "$out/plain.heic" >/dev/null
avifenc -s 10 --min 30 --max 40 "$work/alpha.png" "$out/alpha.avif" >/dev/null
avifenc -s 10 --min 30 --max 40 --irot 1 "$work/source.png" "$out/turned.avif" >/dev/null
