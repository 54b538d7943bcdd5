#!/usr/bin/python3
"""Writes the 100-megapixel (12240 x 8160) JPEG the time-to-picture
benchmark drops, and its mirror image, into the folder given as the first
argument, unless they are there already: the 24-megapixel grainy picture
(bench/make_bench_data.py) enlarged, with grain of its own so that the file
is as large as a camera's (about 32 MB at quality 90)."""

import os
import sys

import numpy
from PIL import Image, ImageOps

SIZE = (12240, 8160)
GRAIN_SIGMA = 7
BAND = 512


def main():
    out = sys.argv[1]
    picture, mirrored = (os.path.join(out, n) for n in ("large.jpg", "large_mirrored.jpg"))
    if os.path.exists(picture) and os.path.exists(mirrored):
        return
    with Image.open(os.path.join(out, "source.png")) as source:
        large = numpy.array(source.convert("RGB").resize(SIZE, Image.BILINEAR))
    rng = numpy.random.default_rng(2)
    # A band of rows at a time, to keep the grain's memory small.
    for top in range(0, SIZE[1], BAND):
        band = large[top:top + BAND].astype(numpy.int16)
        grain = rng.normal(0, GRAIN_SIGMA, size=(band.shape[0], SIZE[0], 1)).round()
        large[top:top + BAND] = numpy.clip(band + grain.astype(numpy.int16), 0, 255)
    large = Image.fromarray(large)
    large.save(picture, "JPEG", quality=90)
    ImageOps.mirror(large).save(mirrored, "JPEG", quality=90)


if __name__ == "__main__":
    main()
