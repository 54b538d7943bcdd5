#!/usr/bin/python3
"""Time to picture: how long the program takes from a file dropped on its
window to the picture in the window, beside djpeg decoding the same file to
/dev/null in the same run, as ratios ours / djpeg.

Each run starts the program afresh (bench/time_to_picture) and drops the
picture and its mirror image in turn, five drops, so that every drop changes
the window; the first drop after start is reported apart from the later ones.
Between runs djpeg decodes the picture. Needs a display; scripts/bench.sh
gives the run its own Xvfb.

usage: time_to_picture.py TOOL PICTURE OTHER_PICTURE [RUNS]"""

import json
import os
import statistics
import subprocess
import sys
import time

from PIL import Image

DJPEG = "/usr/bin/djpeg"
DJPEG_PER_RUN = 3
PAGE_MB = os.sysconf("SC_PAGE_SIZE") / 1e6


DROPS_PER_RUN = 5


def drops(tool, picture, other):
    files = [picture if i % 2 == 0 else other for i in range(DROPS_PER_RUN)]
    out = subprocess.run([tool] + files, check=True, stdout=subprocess.PIPE, text=True).stdout
    return [json.loads(line) for line in out.splitlines()]


def djpeg_ms(picture):
    start = time.perf_counter()
    subprocess.run([DJPEG, "-outfile", os.devnull, picture], check=True)
    return (time.perf_counter() - start) * 1000.0


def row(label, times, djpeg=None):
    low, mid = min(times), statistics.median(times)
    line = f"{label:44} {low:9.1f} {mid:10.1f}"
    if djpeg:
        line += f" {low / min(djpeg):9.2f} {mid / statistics.median(djpeg):10.2f}"
    return line


def main():
    tool, picture, other = sys.argv[1:4]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    first, later, djpeg = [], [], []
    for _ in range(runs):
        measured = drops(tool, picture, other)
        first.append(measured[0])
        later.extend(measured[1:])
        djpeg.extend(djpeg_ms(picture) for _ in range(DJPEG_PER_RUN))

    with Image.open(picture) as img:
        w, h = img.size
    megabytes = os.path.getsize(picture) / 1e6
    print(f"Time to picture: {os.path.basename(picture)}, {w}x{h} JPEG, {megabytes:.1f} MB; "
          f"{runs} runs, each a fresh program")
    print(f"{'':44} {'min ms':>9} {'median ms':>10} {'/djpeg min':>9} {'/djpeg med':>10}")
    for name, group in [("first drop after start", first), ("later drops", later)]:
        print(row(f"{name}: picture shown", [d["shown_ms"] for d in group], djpeg))
        print(row("  of which until the drop is reported done", [d["intake_ms"] for d in group]))
        print(row("  program CPU, all threads", [d["cpu_ms"] for d in group]))
        print(row("  program CPU, worker threads",
                  [d["cpu_ms"] - d["main_cpu_ms"] for d in group]))
        cpu_per_wall = statistics.median(d["cpu_ms"] / d["shown_ms"] for d in group)
        faults = statistics.median(d["minor_faults"] for d in group)
        print(f"  CPU / time to picture, median: {cpu_per_wall:.2f}; pages first touched "
              f"(minor faults), median: {faults:.0f} ({faults * PAGE_MB:.0f} MB)")
    print(row(f"djpeg -outfile /dev/null ({len(djpeg)} decodes)", djpeg))
    again = sum(1 for d in first + later if d["changed_again"])
    if again:
        print(f"Note: in {again} drops the window changed again after first showing the picture.")


if __name__ == "__main__":
    main()
