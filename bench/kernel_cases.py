"""Convolution kernels beside Pillow and OpenCV: the 3 x 3 "blur" and 5 x 5
"blurmore" presets on 6000 x 4000 RGB. OpenCV's filter2D takes no wrap-around
border, so its image is padded by wrapping first (cv2.copyMakeBorder with
BORDER_WRAP) and the padded image filtered; the padding is timed too. Pillow
copies its edge pixels instead of wrapping round."""

import cv2
import numpy
from PIL import ImageFilter

from peers import Case, noise_array, noise_image

PRESETS = {
    3: (0.8, [0, 0.2, 0, 0.2, 0.4, 0.2, 0, 0.2, 0]),
    5: (0.05, [0, 0, 1, 0, 0, 0, 1, 2, 1, 0, 1, 2, 4, 2, 1, 0, 1, 2, 1, 0, 0, 0, 1, 0, 0]),
}


def cases(data):
    out = []
    # Made once, outside the timings: only the filtering itself is timed.
    img = noise_image(6000, 4000)
    for size, (factor, weights) in PRESETS.items():
        pil_kernel = ImageFilter.Kernel((size, size), weights, scale=1 / factor)
        cv_kernel = numpy.array(weights, numpy.float32).reshape(size, size) * factor
        reach = size // 2

        def pil(k=pil_kernel):
            img.filter(k)

        def ocv(k=cv_kernel, reach=reach):
            padded = cv2.copyMakeBorder(noise_array(6000, 4000), reach, reach, reach, reach,
                                        cv2.BORDER_WRAP)
            cv2.filter2D(padded, -1, k)

        out.append(Case(f"apply_kernel/{size}", f"kernel {size}x{size} 6000x4000", pil, ocv))
    return out
