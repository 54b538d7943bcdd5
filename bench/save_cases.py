"""Opening the 24-megapixel JPEG photo, and saving it as PNG (zlib level 6,
libpng's default and Pillow's) and as JPEG at quality 90, into the same
folder. The peers write the file in place and do not sync it to the disk."""

import os

import cv2
from PIL import Image

from peers import Case


def cases(data):
    if not data:
        return []
    photo = os.path.join(data, "photo.jpg")
    pillow_photo = Image.open(photo).convert("RGB")
    opencv_photo = cv2.imread(photo, cv2.IMREAD_COLOR)

    def pillow_open():
        Image.open(photo).load()

    def opencv_open():
        cv2.imread(photo, cv2.IMREAD_COLOR)

    def pillow_png():
        pillow_photo.save(os.path.join(data, "peer.png"), compress_level=6)

    def opencv_png():
        cv2.imwrite(os.path.join(data, "peer.png"), opencv_photo, [cv2.IMWRITE_PNG_COMPRESSION, 6])

    def pillow_jpeg():
        pillow_photo.save(os.path.join(data, "peer.jpg"), quality=90)

    def opencv_jpeg():
        cv2.imwrite(os.path.join(data, "peer.jpg"), opencv_photo, [cv2.IMWRITE_JPEG_QUALITY, 90])

    return [
        Case("open_photo", "open JPEG 6000x4000 from its path", pillow_open, opencv_open),
        Case("save_photo/png", "save PNG 6000x4000", pillow_png, opencv_png),
        Case("save_photo/jpeg", "save JPEG 6000x4000 quality 90", pillow_jpeg, opencv_jpeg),
    ]
