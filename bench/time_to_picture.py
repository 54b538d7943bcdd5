#!/usr/bin/python3
"""Time to picture: how long the program takes from a file dropped on its
window to the picture in the window, beside the format's own command-line
decoder decoding the same file in the same run (djpeg to /dev/null for a
JPEG, dwebp to /dev/null for a WebP, heif-convert to raw YUV for a HEIC or
AVIF), as ratios ours / theirs.

Each start runs the program afresh and drops the picture and its mirror
image in turn, five drops, so that every drop changes the window. Half of
the starts wait 3 s, the program idle, before the first drop: by then memory
freed at start-up has often gone back to the host. Drops are reported by
position (first, second, later) with min, median and max; after the last
drop the program idles 5 s and its resident memory is read. The whole set
is run twice: on an otherwise idle machine, and beside one busy process
pinned to one core. Between starts the reference decoder decodes the picture. Needs a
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

REFERENCE_PER_START = 3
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


def reference_command(picture):
    """The format's own decoder, as a command, and its name for the report."""
    with open(picture, "rb") as f:
        head = f.read(12)
    if head[:4] == b"RIFF" and head[8:12] == b"WEBP":
        return ["/usr/bin/dwebp", "-quiet", picture, "-ppm", "-o", os.devnull], "dwebp -ppm -o /dev/null"
    if head[4:8] == b"ftyp":
        # heif-convert writes only files; raw YUV is the one that costs no encoding.
        out = os.path.join(os.path.dirname(os.path.abspath(picture)), ".reference.y4m")
        return ["/usr/bin/heif-convert", "-q", "100", picture, out], "heif-convert to .y4m"
    return ["/usr/bin/djpeg", "-outfile", os.devnull, picture], "djpeg -outfile /dev/null"


def reference_ms(picture):
    command, _ = reference_command(picture)
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000.0


def row(label, times, reference=None):
    low, mid, high = min(times), statistics.median(times), max(times)
    line = f"{label:40} {low:8.1f} {mid:8.1f} {high:8.1f}"
    if reference:
        base = statistics.median(reference)
        line += f" {low / base:8.2f} {mid / base:8.2f} {high / base:8.2f}"
    return line


def measure(client, tool, picture, other, starts):
    positions = {"first": [], "second": [], "later": []}
    idle_mb, reference = [], []
    for start in range(starts):
        pause = PAUSE_S if start % 2 == 1 else 0
        drops, idle = one_start(client, tool, picture, other, pause)
        for d in drops:
            d["paused"] = pause > 0
        positions["first"].append(drops[0])
        positions["second"].append(drops[1])
        positions["later"].extend(drops[2:])
        idle_mb.append(idle)
        reference.extend(reference_ms(picture) for _ in range(REFERENCE_PER_START))
    return positions, idle_mb, reference


def report(title, positions, idle_mb, reference, reference_name):
    print(title)
    print(f"{'':40} {'min ms':>8} {'med ms':>8} {'max ms':>8} "
          f"{'/ref min':>8} {'/ref med':>8} {'/ref max':>8}")
    for name, group in positions.items():
        print(row(f"{name} drop: picture shown", [d["shown_ms"] for d in group], reference))
        for paused in (False, True):
            part = [d["shown_ms"] for d in group if d["paused"] == paused]
            if part and name != "later":
                label = "  after a 3 s pause" if paused else "  at once after start"
                print(row(label, part, reference))
        print(row("  program CPU, all threads", [d["cpu_ms"] for d in group]))
        faults = statistics.median(d["minor_faults"] for d in group)
        print(f"  pages first touched (minor faults), median: {faults:.0f} "
              f"({faults * PAGE_MB:.0f} MB)")
    print(row(f"{reference_name} ({len(reference)} decodes)", reference))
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
    try:
        with Image.open(args.picture) as img:
            size = f"{img.size[0]}x{img.size[1]} {img.format}"
    except OSError:  # a kind Pillow does not read
        size = "size unread"
    megabytes = os.path.getsize(args.picture) / 1e6
    about = (f"{os.path.basename(args.picture)}, {size}, {megabytes:.1f} MB; "
             f"{args.starts} fresh starts of {DROPS_PER_START} drops, client {args.client}")
    reference_name = reference_command(args.picture)[1]
    report(f"Time to picture: {about}",
           *measure(client, args.tool, args.picture, args.other, args.starts), reference_name)
    busy = subprocess.Popen(["taskset", "-c", BUSY_CORE, "sh", "-c", "while :; do :; done"])
    try:
        results = measure(client, args.tool, args.picture, args.other, args.starts)
    finally:
        busy.kill()
        busy.wait()
    report(f"\nBeside a busy process on core {BUSY_CORE}: {about}", *results, reference_name)


if __name__ == "__main__":
    main()
