"""Mirrors, turns and crops of 6000 x 4000 RGB beside Pillow and OpenCV, and a
plain copy of the same bytes on each side for scale. The free turn is by 30
degrees onto the bounding canvas, bilinear: Pillow's rotate with expand, and
OpenCV's warpAffine with the matrix moved onto that canvas."""

import math

import cv2
from PIL import Image

from peers import Case, noise_array, noise_image

W, H = 6000, 4000


def rotate_cv(angle):
    a = math.radians(angle)
    cw = int(math.ceil(abs(W * math.cos(a)) + abs(H * math.sin(a))))
    ch = int(math.ceil(abs(W * math.sin(a)) + abs(H * math.cos(a))))
    m = cv2.getRotationMatrix2D((W / 2, H / 2), angle, 1.0)
    m[0, 2] += cw / 2 - W / 2
    m[1, 2] += ch / 2 - H / 2
    cv2.warpAffine(noise_array(W, H), m, (cw, ch), flags=cv2.INTER_LINEAR,
                   borderMode=cv2.BORDER_CONSTANT, borderValue=0)


def cases(data):
    box = (W // 4, H // 4, W // 4 + W // 2, H // 4 + H // 2)
    # Made once, outside the timings: only the operation itself is timed.
    img = noise_image(W, H)
    return [
        Case("flip_horizontal", "flip horizontal 6000x4000",
             lambda: img.transpose(Image.Transpose.FLIP_LEFT_RIGHT),
             lambda: cv2.flip(noise_array(W, H), 1)),
        Case("flip_vertical", "flip vertical 6000x4000",
             lambda: img.transpose(Image.Transpose.FLIP_TOP_BOTTOM),
             lambda: cv2.flip(noise_array(W, H), 0)),
        Case("rotate_90", "rotate 90 clockwise 6000x4000",
             lambda: img.transpose(Image.Transpose.ROTATE_270),
             lambda: cv2.rotate(noise_array(W, H), cv2.ROTATE_90_CLOCKWISE)),
        Case("rotate_free/30", "rotate 30 bilinear, bounding canvas",
             lambda: img.rotate(30, resample=Image.BILINEAR, expand=True),
             lambda: rotate_cv(30)),
        Case("crop_centre", "crop central quarter 6000x4000",
             lambda: img.crop(box).load(),
             lambda: noise_array(W, H)[box[1]:box[3], box[0]:box[2]].copy()),
        Case("copy_image", "copy 6000x4000 (memcpy; Pillow, numpy copy)",
             lambda: img.copy(),
             lambda: noise_array(W, H).copy()),
    ]
