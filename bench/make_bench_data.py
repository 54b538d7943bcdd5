#!/usr/bin/python3
"""Writes the test pictures the decoding benchmarks and the time-to-picture
benchmark read into the folder given as the first argument, unless they are
there already: 6000 x 4000 (24 megapixels), or the size given as a second
argument WIDTHxHEIGHT, as the test command's single run of every case uses."""

import os
import subprocess
import sys

import numpy
from PIL import Image, ImageOps

# Grain (one value for all three channels, like a camera's luminance noise)
# over the smooth plasma: at quality 90 the 24-megapixel JPEG is about 8 MB,
# as a photograph from a camera is. The plasma alone compresses to 3 MB.
GRAIN_SIGMA = 7
# A camera's photo in Adobe RGB: the profile icc-profiles-free ships.
ADOBE_RGB_PROFILE = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"


def main():
    out = sys.argv[1]
    width, height = map(int, (sys.argv[2] if len(sys.argv) > 2 else "6000x4000").split("x"))
    os.makedirs(out, exist_ok=True)

    def path(name):
        return os.path.join(out, name)

    source = path("source.png")
    if not os.path.exists(source):
        subprocess.run(["convert", "-seed", "1", "-size", f"{width}x{height}", "plasma:fractal",
                        "-blur", "0x1", source], check=True)
    image = None

    def picture():
        nonlocal image
        if image is None:
            image = Image.open(source).convert("RGB")
        return image

    if not os.path.exists(path("photo.jpg")):
        picture().save(path("photo.jpg"), "JPEG", quality=90)
    if not os.path.exists(path("photo_adobe_rgb.jpg")):
        with open(ADOBE_RGB_PROFILE, "rb") as profile:
            picture().save(path("photo_adobe_rgb.jpg"), "JPEG", quality=90,
                           icc_profile=profile.read())
    if not os.path.exists(path("grainy.jpg")) or not os.path.exists(path("grainy_mirrored.jpg")):
        rng = numpy.random.default_rng(1)
        grain = rng.normal(0, GRAIN_SIGMA, size=(height, width, 1)).round().astype(numpy.int16)
        grainy = Image.fromarray(
            numpy.clip(numpy.asarray(picture(), dtype=numpy.int16) + grain, 0, 255).astype(
                numpy.uint8))
        grainy.save(path("grainy.jpg"), "JPEG", quality=90)
        # The same picture mirrored: as costly to show, and different in
        # every row, so that dropping the two in turn changes the window.
        ImageOps.mirror(grainy).save(path("grainy_mirrored.jpg"), "JPEG", quality=90)
    if not os.path.exists(path("rgb24.bmp")):
        picture().save(path("rgb24.bmp"), "BMP")
    if not os.path.exists(path("rgba32.bmp")):
        rgba = picture().copy()
        rgba.putalpha(255)
        rgba.save(path("rgba32.bmp"), "BMP")
    if not os.path.exists(path("palette8.bmp")):
        picture().convert("P", palette=Image.ADAPTIVE, colors=256).save(path("palette8.bmp"), "BMP")
    # The photo in each further kind, written by Pillow as a program saves
    # them (the GIF through its 256-colour palette), the HEIC by heif-enc.
    for name, kind, options in [("photo.webp", "WEBP", {"quality": 90}),
                                ("photo.tiff", "TIFF", {"compression": "tiff_lzw"}),
                                ("photo.gif", "GIF", {})]:
        if not os.path.exists(path(name)):
            picture().save(path(name), kind, **options)
    if not os.path.exists(path("photo.heic")):
        subprocess.run(["heif-enc", "-q", "90", path("photo.jpg"), "-o", path("photo.heic")],
                       check=True, stdout=subprocess.DEVNULL)
    if not os.path.exists(path("rle8.bmp")):
        subprocess.run(["convert", path("palette8.bmp"), "-compress", "RLE",
                        "BMP3:" + path("rle8.bmp")], check=True)


if __name__ == "__main__":
    main()
