"""Decoding the same 24-megapixel BMP, WebP, GIF, TIFF and HEIC files to RGB
pixels, and converting
the same decoded Adobe RGB photo to sRGB (Pillow's ImageCms, perceptual
intent, the transform made in each call as ours is)."""

import io

import cv2
from PIL import Image, ImageCms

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
    # Pillow reads no HEIC; OpenCV reads no GIF.
    for kind in ["webp", "gif", "tiff", "heic"]:
        path = f"{data}/photo.{kind}"

        def pil(path=path):
            Image.open(path).convert("RGB").load()

        def ocv(path=path):
            cv2.imread(path, cv2.IMREAD_COLOR)

        out.append(Case(f"decode_file/{kind}", f"{kind.upper()} decode 6000x4000",
                        pil if kind != "heic" else None, ocv if kind in ("webp", "tiff") else None))
    photo = Image.open(f"{data}/photo_adobe_rgb.jpg")
    photo.load()
    adobe_rgb = ImageCms.ImageCmsProfile(io.BytesIO(photo.info["icc_profile"]))
    srgb = ImageCms.createProfile("sRGB")

    def pil_convert():
        ImageCms.profileToProfile(photo, adobe_rgb, srgb,
                                  renderingIntent=ImageCms.Intent.PERCEPTUAL, inPlace=True)

    out.append(Case("adobe_rgb_to_srgb", "Adobe RGB to sRGB 6000x4000", pil_convert, None))
    return out
