"""Generated images and opacity beside Pillow and OpenCV (numpy for the
generated ones). Pillow has no two-colour gradient at an arbitrary size: its
256-step linear gradient is enlarged by nearest neighbour, which gives the
same 256 levels as ours over 4000 rows, and merged to RGB. Both peers of
`with_opacity` make a new RGBA image, as ours does, leaving the RGB one."""

import cv2
import numpy
from PIL import Image

from peers import Case, noise_array, noise_image

W, H = 6000, 4000
COLOUR = (0x11, 0x22, 0x33)


def pil_solid():
    Image.new("RGB", (W, H), COLOUR).load()


def cv_solid():
    numpy.full((H, W, 3), COLOUR, dtype=numpy.uint8)


def pil_gradient(vertical):
    g = Image.linear_gradient("L")
    if not vertical:
        g = g.transpose(Image.Transpose.ROTATE_90)
    g = g.resize((W, H), Image.NEAREST)
    Image.merge("RGB", (g, g, g))


def cv_gradient(vertical):
    n = H if vertical else W
    line = numpy.linspace(0, 255, n, dtype=numpy.float32).astype(numpy.uint8)
    line = numpy.repeat(line[:, None], 3, axis=1)
    shape = (H, 1, 3) if vertical else (1, W, 3)
    numpy.broadcast_to(line.reshape(shape), (H, W, 3)).copy()


_rgb = []


def pil_opacity():
    if not _rgb:
        _rgb.append(noise_image(W, H))
    rgba = _rgb[0].copy()
    rgba.putalpha(127)


def cv_opacity():
    rgba = cv2.cvtColor(noise_array(W, H), cv2.COLOR_RGB2RGBA)
    rgba[:, :, 3] = 127


def cases(data):
    return [
        Case("solid_image", f"make_solid_image {W}x{H} RGB", pil_solid, cv_solid),
        Case("vertical_gradient", f"vertical gradient {W}x{H} RGB",
             lambda: pil_gradient(True), lambda: cv_gradient(True)),
        Case("horizontal_gradient", f"horizontal gradient {W}x{H} RGB",
             lambda: pil_gradient(False), lambda: cv_gradient(False)),
        Case("with_opacity", f"with_opacity {W}x{H} RGB -> RGBA", pil_opacity, cv_opacity),
    ]
