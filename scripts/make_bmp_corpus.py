#!/usr/bin/python3
"""Writes the BMP files of real encoders that the decoder tests read, with
each tool's own decode of them, into tests/data/bmp/.

ImageMagick writes the 1-, 4- and 8-bit palette files and the RLE8 files,
Pillow the 1-, 8-, 24- and 32-bit ones. Next to every NAME.bmp lies NAME.rgb
(or NAME.rgba): the pixels as the writing tool decodes the file, rows top to
bottom. manifest.txt lists name, width, height and channels.
"""

import os
import subprocess
import sys

from PIL import Image

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "bmp")


def magick(name, source_args, write_args):
    bmp = os.path.join(OUT, name + ".bmp")
    subprocess.run(["convert", *source_args, *write_args, "BMP3:" + bmp], check=True)
    subprocess.run(["convert", bmp, "-depth", "8", "rgb:" + os.path.join(OUT, name + ".rgb")],
                   check=True)
    w, h = Image.open(bmp).size
    return (name, w, h, 3)


def pillow(name, image):
    bmp = os.path.join(OUT, name + ".bmp")
    image.save(bmp, "BMP")
    decoded = Image.open(bmp)
    if image.mode == "RGBA":
        # Pillow reads 32-bit files as BGRX; the alpha it wrote is the source's.
        assert decoded.convert("RGB").tobytes() == image.convert("RGB").tobytes()
        data, channels = image.tobytes(), 4
    else:
        data, channels = decoded.convert("RGB").tobytes(), 3
    with open(os.path.join(OUT, name + (".rgba" if channels == 4 else ".rgb")), "wb") as f:
        f.write(data)
    return (name, image.width, image.height, channels)


def main():
    os.makedirs(OUT, exist_ok=True)
    entries = []
    plasma = ["-seed", "7", "-size", "37x23", "plasma:fractal"]
    gradient = ["-size", "37x23", "gradient:red-blue"]
    entries.append(magick("magick_1bit", plasma, ["-colors", "2", "-type", "Palette"]))
    entries.append(magick("magick_4bit", plasma, ["-colors", "16", "-type", "Palette"]))
    entries.append(magick("magick_8bit", plasma,
                          ["-colors", "200", "-type", "Palette", "-compress", "None"]))
    entries.append(magick("magick_rle8_gradient", gradient,
                          ["-colors", "200", "-compress", "RLE"]))
    entries.append(magick("magick_rle8_plasma", plasma, ["-colors", "200", "-compress", "RLE"]))
    entries.append(magick("magick_rle8_width10", ["-seed", "3", "-size", "10x7", "plasma:fractal"],
                          ["-colors", "30", "-compress", "RLE"]))

    subprocess.run(["convert", *plasma, "/tmp/quillmere_corpus_source.png"], check=True)
    source = Image.open("/tmp/quillmere_corpus_source.png").convert("RGB")
    entries.append(pillow("pillow_1bit", source.convert("1")))
    entries.append(pillow("pillow_8bit", source.convert("P", palette=Image.ADAPTIVE, colors=256)))
    entries.append(pillow("pillow_24bit", source))
    rgba = source.copy()
    rgba.putalpha(Image.linear_gradient("L").resize(source.size))
    entries.append(pillow("pillow_32bit", rgba))

    with open(os.path.join(OUT, "manifest.txt"), "w") as f:
        for e in entries:
            f.write("%s %d %d %d\n" % e)


if __name__ == "__main__":
    sys.exit(main())
