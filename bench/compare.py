#!/usr/bin/python3
"""Prints our benchmark figures, read from Google Benchmark's JSON output
(first argument), beside Pillow's and OpenCV's times for the same work,
measured in the same run, as ratios ours / theirs (below 1 is faster): the
medians against Pillow, and the minima, medians and maxima against OpenCV.
The cases come from every bench/*_cases.py module; the second argument names
the folder of the decoding benchmarks' pictures, the third the number of
threads OpenCV may use, which should be the one ours ran on
(OMP_NUM_THREADS)."""

import glob
import importlib
import json
import os
import sys

import cv2

from peers import median, times_ms


def read_ours(path):
    """Every repetition's time of each case, in milliseconds, sorted."""
    ours = {}
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("error_occurred") or b.get("run_type") == "aggregate":
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            name = b["name"].split("/min_time")[0].split("/real_time")[0]
            ours.setdefault(name, []).append(b["real_time"] * scale)
    return {name: sorted(times) for name, times in ours.items()}


def cell(ms):
    return f"{ms:10.2f}" if ms is not None else f"{'-':>10}"


def ratio(mine, theirs):
    return f"{mine / theirs:7.2f}" if mine is not None and theirs else f"{'-':>7}"


def ratios(mine, theirs):
    """Ours / theirs for the fastest, the median and the slowest runs."""
    if not mine or not theirs:
        return f"{'-':>20}"
    return (f"{mine[0] / theirs[0]:6.2f} {median(mine) / median(theirs):6.2f} "
            f"{mine[-1] / theirs[-1]:6.2f}")


def main():
    runs = read_ours(sys.argv[1])
    ours = {name: median(times) for name, times in runs.items()}
    data = sys.argv[2] if len(sys.argv) > 2 else None
    threads = int(sys.argv[3]) if len(sys.argv) > 3 else (os.cpu_count() or 1)
    cv2.setNumThreads(threads)
    here = os.path.dirname(os.path.abspath(__file__))
    compared = set()
    print(f"{threads} thread(s); medians, and ours / OpenCV for the min, median and max run")
    print(f"{'case':46} {'ours ms':>10} {'Pillow ms':>10} {'/Pillow':>7} {'OpenCV ms':>10} "
          f"{'/OpenCV min    med    max':>20}")
    for path in sorted(glob.glob(os.path.join(here, "*_cases.py"))):
        module = importlib.import_module(os.path.basename(path)[:-3])
        for case in module.cases(data):
            mine = runs.get(case.name)
            pil = median(times_ms(case.pillow)) if case.pillow else None
            ocv = times_ms(case.opencv) if case.opencv else None
            compared.add(case.name)
            print(f"{case.label:46} {cell(ours.get(case.name))} {cell(pil)} "
                  f"{ratio(ours.get(case.name), pil)} {cell(median(ocv) if ocv else None)} "
                  f"{ratios(mine, ocv)}")
    read, shrink = ours.get("read_source"), ours.get("rescale/6000/4000/640/427/0")
    if read and shrink:
        compared.add("read_source")
        print()
        print(f"Box shrink 6000x4000 -> 640x427: {shrink:.1f} ms, {shrink / read:.1f} x one read "
              f"of the source on every core ({read:.1f} ms, {72 / read:.1f} GB/s)")
    decode, intake = ours.get("jpeg_decode"), ours.get("jpeg_intake")
    if decode and intake:
        compared |= {"jpeg_decode", "jpeg_intake"}
        print()
        print(f"JPEG 6000x4000: decode alone {decode:.1f} ms, whole intake {intake:.1f} ms, "
              f"everything but decoding +{(intake / decode - 1) * 100:.0f} %")
    convert = ours.get("adobe_rgb_to_srgb")
    if decode and convert:
        print(f"Adobe RGB 6000x4000 to sRGB: {convert:.1f} ms, {convert / decode * 100:.0f} % of "
              f"the JPEG decode")
    plain, tagged = ours.get("decode_file/jpeg"), ours.get("decode_file/jpeg_adobe_rgb")
    if plain and tagged:
        compared |= {"decode_file/jpeg", "decode_file/jpeg_adobe_rgb"}
        print(f"The same JPEG decoded with its Adobe RGB profile applied: {tagged:.1f} ms, "
              f"+{(tagged / plain - 1) * 100:.0f} % over it without one ({plain:.1f} ms)")
    others = [(k, v) for k, v in ours.items() if k not in compared]
    if others:
        print()
        print(f"{'case (no peer counterpart)':46} {'ours ms':>10}")
        for name, mine in others:
            print(f"{name:46} {mine:10.3f}")


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    main()
