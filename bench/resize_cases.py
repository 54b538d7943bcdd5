"""Resampling and blur beside Pillow and OpenCV. Pillow has no B-spline, so
filter 4 is set against its bicubic (the same support); OpenCV's INTER_AREA
is its box shrink, and it has no area enlargement, Lanczos shrink with the
kernel widened, nor B-spline, so those cells stay empty."""

import cv2
from PIL import Image

from peers import Case, noise_array, noise_image

PIL_FILTERS = {0: Image.BOX, 1: Image.BILINEAR, 2: Image.BICUBIC, 3: Image.LANCZOS, 4: Image.BICUBIC}
NAMES = {0: "box", 1: "bilinear", 2: "bicubic", 3: "lanczos3", 4: "b-spline"}
CV_SHRINK = {0: cv2.INTER_AREA}
CV_GROW = {1: cv2.INTER_LINEAR, 2: cv2.INTER_CUBIC, 3: cv2.INTER_LANCZOS4}


def cases(data):
    out = []
    for (sw, sh, W, H) in [(6000, 4000, 640, 427), (1000, 667, 3000, 2000)]:
        shrink = W < sw
        cv_filters = CV_SHRINK if shrink else CV_GROW
        for f in range(5):
            def pil(sw=sw, sh=sh, W=W, H=H, f=f):
                noise_image(sw, sh).resize((W, H), PIL_FILTERS[f])

            def ocv(sw=sw, sh=sh, W=W, H=H, flag=cv_filters.get(f)):
                cv2.resize(noise_array(sw, sh), (W, H), interpolation=flag)

            out.append(Case(f"rescale/{sw}/{sh}/{W}/{H}/{f}",
                            f"rescale {sw}x{sh} -> {W}x{H} {NAMES[f]}",
                            pil, ocv if f in cv_filters else None))
    for (w, h) in [(640, 50), (6000, 4000)]:
        sw, sh = max(w // 8, 1), max(h // 8, 1)

        def pil(w=w, h=h, sw=sw, sh=sh):
            noise_image(w, h).resize((sw, sh), Image.BILINEAR).resize((w, h), Image.BICUBIC)

        def ocv(w=w, h=h, sw=sw, sh=sh):
            small = cv2.resize(noise_array(w, h), (sw, sh), interpolation=cv2.INTER_LINEAR)
            cv2.resize(small, (w, h), interpolation=cv2.INTER_CUBIC)

        out.append(Case(f"blur/{w}/{h}", f"blur 8 {w}x{h}", pil, ocv))
    return out
