#!/usr/bin/python3
"""Time to picture: how long the program takes from a file dropped on its
window to the picture in the window, beside djpeg decoding the same file to
/dev/null in the same run, as ratios ours / djpeg.

Each start runs the program afresh and drops the picture and its mirror
image in turn, five drops, so that every drop changes the window. Half of
the starts wait 3 s, the program idle, before the first drop: by then memory
freed at start-up has often gone back to the host. Drops are reported by
position (first, second, later) with min, median and max; after the last
drop the program idles 5 s and its resident memory is read. The whole set
is run twice: on an otherwise idle machine, and beside one busy process
pinned to one core. Between starts djpeg decodes the picture. Needs a
display; scripts/bench.sh gives the run its own Xvfb.

usage: time_to_picture.py [--client NAME] TOOL PICTURE OTHER_PICTURE [STARTS]

The client makes the drags: "own" is the project's XDND source built into
TOOL (bench/time_to_picture.cpp), ready over the window before it lets go;
"gtk" is a GTK 3 window whose drag the real pointer makes, as a file
manager's, so the times include GTK's side of the drop."""

import argparse
import json
import os
import statistics
import subprocess
import time

from PIL import Image

DJPEG = "/usr/bin/djpeg"
DJPEG_PER_START = 3
DROPS_PER_START = 5
PAUSE_S = 3
IDLE_S = 5
PAGE_MB = os.sysconf("SC_PAGE_SIZE") / 1e6
BUSY_CORE = "1"


CLIENTS = ("gtk", "own")


def tool_command(client, tool, files, pause):
    return [tool, "--client", client, "--pause", str(pause), "--idle", str(IDLE_S)] + files


def one_start(client, tool, picture, other, pause):
    files = [picture if i % 2 == 0 else other for i in range(DROPS_PER_START)]
    run = subprocess.run(tool_command(client, tool, files, pause), stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        raise SystemExit(f"time_to_picture: the tool failed ({run.returncode}):\n{run.stderr}")
    lines = [json.loads(line) for line in run.stdout.splitlines()]
    drops = [line for line in lines if "drop" in line]
    idle = [line["idle_rss_kb"] for line in lines if "idle_rss_kb" in line]
    return drops, idle[0] / 1024.0


def djpeg_ms(picture):
    start = time.perf_counter()
    subprocess.run([DJPEG, "-outfile", os.devnull, picture], check=True)
    return (time.perf_counter() - start) * 1000.0


def row(label, times, djpeg=None):
    low, mid, high = min(times), statistics.median(times), max(times)
    line = f"{label:40} {low:8.1f} {mid:8.1f} {high:8.1f}"
    if djpeg:
        base = statistics.median(djpeg)
        line += f" {low / base:7.2f} {mid / base:7.2f} {high / base:7.2f}"
    return line


def measure(client, tool, picture, other, starts):
    positions = {"first": [], "second": [], "later": []}
    idle_mb, djpeg = [], []
    for start in range(starts):
        pause = PAUSE_S if start % 2 == 1 else 0
        drops, idle = one_start(client, tool, picture, other, pause)
        for d in drops:
            d["paused"] = pause > 0
        positions["first"].append(drops[0])
        positions["second"].append(drops[1])
        positions["later"].extend(drops[2:])
        idle_mb.append(idle)
        djpeg.extend(djpeg_ms(picture) for _ in range(DJPEG_PER_START))
    return positions, idle_mb, djpeg


def report(title, positions, idle_mb, djpeg):
    print(title)
    print(f"{'':40} {'min ms':>8} {'med ms':>8} {'max ms':>8} "
          f"{'/dj min':>7} {'/dj med':>7} {'/dj max':>7}")
    for name, group in positions.items():
        print(row(f"{name} drop: picture shown", [d["shown_ms"] for d in group], djpeg))
        for paused in (False, True):
            part = [d["shown_ms"] for d in group if d["paused"] == paused]
            if part and name != "later":
                label = "  after a 3 s pause" if paused else "  at once after start"
                print(row(label, part, djpeg))
        print(row("  program CPU, all threads", [d["cpu_ms"] for d in group]))
        faults = statistics.median(d["minor_faults"] for d in group)
        print(f"  pages first touched (minor faults), median: {faults:.0f} "
              f"({faults * PAGE_MB:.0f} MB)")
    print(row(f"djpeg -outfile /dev/null ({len(djpeg)} decodes)", djpeg))
    print(row(f"resident MB after {IDLE_S} s idle", idle_mb))
    again = sum(1 for g in positions.values() for d in g if d["changed_again"])
    if again:
        print(f"Note: in {again} drops the window changed again after first showing the picture.")


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--client", choices=CLIENTS, default="own")
    parser.add_argument("tool")
    parser.add_argument("picture")
    parser.add_argument("other")
    parser.add_argument("starts", nargs="?", type=int, default=10)
    args = parser.parse_args()
    client = args.client

    Image.MAX_IMAGE_PIXELS = None  # only the size is read, of a picture of our own
    with Image.open(args.picture) as img:
        w, h = img.size
    megabytes = os.path.getsize(args.picture) / 1e6
    about = (f"{os.path.basename(args.picture)}, {w}x{h} JPEG, {megabytes:.1f} MB; "
             f"{args.starts} fresh starts of {DROPS_PER_START} drops, client {args.client}")
    report(f"Time to picture: {about}",
           *measure(client, args.tool, args.picture, args.other, args.starts))
    busy = subprocess.Popen(["taskset", "-c", BUSY_CORE, "sh", "-c", "while :; do :; done"])
    try:
        results = measure(client, args.tool, args.picture, args.other, args.starts)
    finally:
        busy.kill()
        busy.wait()
    report(f"\nBeside a busy process on core {BUSY_CORE}: {about}", *results)


if __name__ == "__main__":
    main()
