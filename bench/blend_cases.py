"""Blending an overlay into part of a picture, and filling a star, beside
Pillow and OpenCV. The RGBA overlay's alpha, halved, weighs each pixel:
Pillow pastes it through that mask, OpenCV blends with per-pixel weights;
the RGB overlay is a plain 50 % blend of the region (Image.blend,
cv2.addWeighted). Our fill also writes its row trace, to /dev/null."""

import math

import cv2
import numpy
from PIL import Image, ImageDraw

from peers import Case, noise_array, noise_image

W, H = 6000, 4000
OW, OH = 3000, 2000
X, Y = 1500, 1000
BOX = (X, Y, X + OW, Y + OH)
HALF = [a // 2 for a in range(256)]


def star(points):
    out = []
    for k in range(points):
        r = 1000 if k % 2 else 1990
        angle = 2 * math.pi * k / points
        out.append((round(W / 2 + r * math.cos(angle)), round(H / 2 + r * math.sin(angle))))
    return out


def cases(data):
    picture = noise_image(W, H)
    array = noise_array(W, H).copy()
    rgba = noise_image(OW, OH, "RGBA")
    rgba_array = noise_array(OW, OH, 4)
    rgb = noise_image(OW, OH)
    rgb_array = noise_array(OW, OH)

    def pil_rgba():
        picture.paste(rgba, BOX, rgba.getchannel("A").point(HALF))

    def ocv_rgba():
        weight = rgba_array[:, :, 3].astype(numpy.float32) * numpy.float32(0.5 / 255)
        region = array[Y:Y + OH, X:X + OW]
        colour = numpy.ascontiguousarray(rgba_array[:, :, :3])
        array[Y:Y + OH, X:X + OW] = cv2.blendLinear(region, colour, 1 - weight, weight)

    def pil_rgb():
        picture.paste(Image.blend(picture.crop(BOX), rgb, 0.5), BOX)

    def ocv_rgb():
        region = array[Y:Y + OH, X:X + OW]
        array[Y:Y + OH, X:X + OW] = cv2.addWeighted(region, 0.5, rgb_array, 0.5, 0)

    points = star(1000)
    polygon = numpy.array(points, dtype=numpy.int32)

    def pil_fill():
        ImageDraw.Draw(picture).polygon(points, fill=(255, 0, 0))

    def ocv_fill():
        cv2.fillPoly(array, [polygon], (255, 0, 0))

    return [
        Case("blend_onto_image/4", "blend RGBA 3000x2000 onto 6000x4000 RGB", pil_rgba, ocv_rgba),
        Case("blend_onto_image/3", "blend RGB 3000x2000 onto 6000x4000 RGB", pil_rgb, ocv_rgb),
        Case("fill_polygon/1000", "fill 1000-point star 6000x4000 (+trace)", pil_fill, ocv_fill),
    ]
