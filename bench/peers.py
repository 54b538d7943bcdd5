"""What every comparison module shares: timing a peer's call the way Google
Benchmark times ours, and the pictures both sides work on."""

import time

import numpy
from PIL import Image


class Case:
    """One of our benchmark cases (its Google Benchmark name) and the same
    work done by Pillow and by OpenCV; either peer may be None."""

    def __init__(self, name, label, pillow=None, opencv=None):
        self.name = name
        self.label = label
        self.pillow = pillow
        self.opencv = opencv


def times_ms(fn, min_seconds=1.0, min_runs=5):
    """The times of repeated calls of fn, in milliseconds, sorted."""
    times = []
    start = time.perf_counter()
    while len(times) < min_runs or time.perf_counter() - start < min_seconds:
        t0 = time.perf_counter()
        fn()
        times.append((time.perf_counter() - t0) * 1000.0)
    return sorted(times)


def median(times):
    return times[len(times) // 2]


_pictures = {}


def noise_array(w, h, channels=3):
    """A fixed pseudo-random picture as an h x w x channels array of bytes."""
    key = (w, h, channels)
    if key not in _pictures:
        rng = numpy.random.default_rng(12345)
        _pictures[key] = rng.integers(0, 256, size=(h, w, channels), dtype=numpy.uint8)
    return _pictures[key]


def noise_image(w, h, mode="RGB"):
    return Image.fromarray(noise_array(w, h, len(mode)), mode)
