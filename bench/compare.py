#!/usr/bin/python3
"""Times the benchmark cases through Pillow and prints them beside our own
figures, read from Google Benchmark's JSON output (first argument)."""

import json
import sys
import time

from PIL import Image

# Our filter numbers and the Pillow filter of the same kind; Pillow has no
# B-spline, so filter 4 is set against its bicubic (the same support).
PIL_FILTERS = {0: Image.BOX, 1: Image.BILINEAR, 2: Image.BICUBIC, 3: Image.LANCZOS, 4: Image.BICUBIC}
NAMES = {0: "box", 1: "bilinear", 2: "bicubic", 3: "lanczos3", 4: "b-spline"}


def best_ms(fn, min_seconds=1.0, min_runs=3):
    times = []
    start = time.perf_counter()
    while len(times) < min_runs or time.perf_counter() - start < min_seconds:
        t0 = time.perf_counter()
        fn()
        times.append(time.perf_counter() - t0)
    times.sort()
    return times[len(times) // 2] * 1000.0


def noise(w, h):
    return Image.frombytes("RGB", (w, h), bytes((i * 2654435761 >> 13) & 255 for i in range(w * h * 3)))


def main():
    ours = {}
    with open(sys.argv[1]) as f:
        for b in json.load(f)["benchmarks"]:
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            name = b["name"].split("/min_time")[0].split("/real_time")[0]
            ours[name] = b["real_time"] * scale

    images = {}

    def image(w, h):
        if (w, h) not in images:
            images[(w, h)] = noise(w, h)
        return images[(w, h)]

    rows = []
    for (sw, sh, W, H) in [(6000, 4000, 640, 427), (1000, 667, 3000, 2000)]:
        for f in range(5):
            src = image(sw, sh)
            pil = best_ms(lambda: src.resize((W, H), PIL_FILTERS[f]))
            key = f"rescale/{sw}/{sh}/{W}/{H}/{f}"
            rows.append((f"rescale {sw}x{sh} -> {W}x{H} {NAMES[f]}", ours.get(key), pil))
    for (w, h) in [(640, 50), (6000, 4000)]:
        src = image(w, h)
        sw, sh = max(w // 8, 1), max(h // 8, 1)
        pil = best_ms(lambda: src.resize((sw, sh), Image.BILINEAR).resize((w, h), Image.BICUBIC))
        rows.append((f"blur 8 {w}x{h}", ours.get(f"blur/{w}/{h}"), pil))

    print(f"{'case':44} {'ours ms':>10} {'Pillow ms':>10} {'ratio':>7}")
    for name, mine, pil in rows:
        if mine is None:
            print(f"{name:44} {'-':>10} {pil:10.2f}")
        else:
            print(f"{name:44} {mine:10.2f} {pil:10.2f} {mine / pil:7.2f}")

    compared = {f"rescale/{sw}/{sh}/{W}/{H}/{f}" for (sw, sh, W, H) in
                [(6000, 4000, 640, 427), (1000, 667, 3000, 2000)] for f in range(5)}
    compared |= {"blur/640/50", "blur/6000/4000"}

    # Decoding the same BMP files to RGB(A) pixels.
    if len(sys.argv) > 2:
        data = sys.argv[2]
        print()
        print(f"{'BMP decode, 6000x4000':44} {'ours ms':>10} {'Pillow ms':>10} {'ratio':>7}")
        for kind in ["rgb24", "rgba32", "palette8", "rle8"]:
            path = f"{data}/{kind}.bmp"
            pil = best_ms(lambda: Image.open(path).convert("RGB").load())
            mine = ours.get(f"load_bmp/{kind}")
            compared.add(f"load_bmp/{kind}")
            if mine is not None:
                print(f"{kind:44} {mine:10.2f} {pil:10.2f} {mine / pil:7.2f}")
        decode, intake = ours.get("jpeg_decode"), ours.get("jpeg_intake")
        if decode and intake:
            compared |= {"jpeg_decode", "jpeg_intake"}
            print()
            print(f"JPEG 6000x4000: decode alone {decode:.1f} ms, whole intake {intake:.1f} ms, "
                  f"everything but decoding +{(intake / decode - 1) * 100:.0f} %")
    others = [(k, v) for k, v in ours.items() if k not in compared]
    if others:
        print()
        print(f"{'case (no Pillow counterpart)':44} {'ours ms':>10}")
        for name, mine in others:
            print(f"{name:44} {mine:10.3f}")


if __name__ == "__main__":
    main()
