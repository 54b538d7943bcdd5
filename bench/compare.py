#!/usr/bin/python3
"""Prints our benchmark figures, read from Google Benchmark's JSON output
(first argument), beside Pillow's and OpenCV's times for the same work,
measured in the same run, as ratios ours / theirs (below 1 is faster). The
cases come from every bench/*_cases.py module; the second argument names the
folder of the decoding benchmarks' pictures."""

import glob
import importlib
import json
import os
import sys

import cv2

from peers import median_ms


def read_ours(path):
    ours = {}
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("error_occurred"):
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            name = b["name"].split("/min_time")[0].split("/real_time")[0]
            ours[name] = b["real_time"] * scale
    return ours


def cell(ms):
    return f"{ms:10.2f}" if ms is not None else f"{'-':>10}"


def ratio(mine, theirs):
    return f"{mine / theirs:7.2f}" if mine is not None and theirs else f"{'-':>7}"


def main():
    ours = read_ours(sys.argv[1])
    data = sys.argv[2] if len(sys.argv) > 2 else None
    cv2.setNumThreads(os.cpu_count() or 1)
    here = os.path.dirname(os.path.abspath(__file__))
    compared = set()
    print(f"{'case':46} {'ours ms':>10} {'Pillow ms':>10} {'/Pillow':>7} {'OpenCV ms':>10} "
          f"{'/OpenCV':>7}")
    for path in sorted(glob.glob(os.path.join(here, "*_cases.py"))):
        module = importlib.import_module(os.path.basename(path)[:-3])
        for case in module.cases(data):
            mine = ours.get(case.name)
            pil = median_ms(case.pillow) if case.pillow else None
            ocv = median_ms(case.opencv) if case.opencv else None
            compared.add(case.name)
            print(f"{case.label:46} {cell(mine)} {cell(pil)} {ratio(mine, pil)} {cell(ocv)} "
                  f"{ratio(mine, ocv)}")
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
    others = [(k, v) for k, v in ours.items() if k not in compared]
    if others:
        print()
        print(f"{'case (no peer counterpart)':46} {'ours ms':>10}")
        for name, mine in others:
            print(f"{name:46} {mine:10.3f}")


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    main()
