"""Decoding the same 24-megapixel BMP files to RGB pixels."""

import cv2
from PIL import Image

from peers import Case


def cases(data):
    if not data:
        return []
    out = []
    for kind in ["rgb24", "rgba32", "palette8", "rle8"]:
        path = f"{data}/{kind}.bmp"

        def pil(path=path):
            Image.open(path).convert("RGB").load()

        # OpenCV reads no RLE BMP; it returns None for one.
        def ocv(path=path):
            cv2.imread(path, cv2.IMREAD_COLOR)

        out.append(Case(f"load_bmp/{kind}", f"BMP decode 6000x4000 {kind}", pil,
                        ocv if kind != "rle8" else None))
    return out
