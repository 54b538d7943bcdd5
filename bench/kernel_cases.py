"""Convolution kernels beside Pillow and OpenCV on 6000 x 4000 RGB: the 3 x 3
"blur", 5 x 5 "blurmore" and 3 x 3 "sharpen" presets, whose weights are
whole multiples of one number, and a 3 x 3 Gaussian whose weights are not.
OpenCV's filter2D is timed in its most favourable form, with its default
border (reflected, where ours wraps round) and no padding step; Pillow
copies its edge pixels."""

import cv2
import numpy
from PIL import ImageFilter

from peers import Case, noise_array, noise_image

GAUSSIAN = [0.075114, 0.123841, 0.075114, 0.123841, 0.20418, 0.123841, 0.075114, 0.123841,
            0.075114]
KERNELS = {
    "blur": (3, 0.8, [0, 0.2, 0, 0.2, 0.4, 0.2, 0, 0.2, 0]),
    "blurmore": (5, 0.05, [0, 0, 1, 0, 0, 0, 1, 2, 1, 0, 1, 2, 4, 2, 1, 0, 1, 2, 1, 0, 0, 0, 1, 0,
                           0]),
    "sharpen": (3, 1.0, [0, -1, 0, -1, 5, -1, 0, -1, 0]),
    "gaussian": (3, 1.0, GAUSSIAN),
}


def cases(data):
    out = []
    # Made once, outside the timings: only the filtering itself is timed.
    img = noise_image(6000, 4000)
    array = noise_array(6000, 4000)
    for name, (size, factor, weights) in KERNELS.items():
        pil_kernel = ImageFilter.Kernel((size, size), weights, scale=1 / factor)
        cv_kernel = numpy.array(weights, numpy.float32).reshape(size, size) * numpy.float32(factor)

        def pil(k=pil_kernel):
            img.filter(k)

        def ocv(k=cv_kernel):
            cv2.filter2D(array, -1, k)

        out.append(Case(f"apply_kernel/{name}", f"kernel {name} {size}x{size} 6000x4000", pil,
                        ocv))
    return out
