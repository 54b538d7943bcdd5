#!/usr/bin/python3
"""Soak: drops two large pictures in turn on one running program, through
the real drag-and-drop protocol (bench/time_to_picture), and prints the
program's resident memory every 50 drops. Memory that is given back after
each picture shows as a flat column; memory the allocator keeps shows as
growth. Needs a display; scripts/bench.sh gives the run its own Xvfb.

usage: soak.py TOOL PICTURE OTHER_PICTURE [DROPS]"""

import json
import subprocess
import sys

EVERY = 50


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    tool, picture, other = sys.argv[1:4]
    count = int(sys.argv[4]) if len(sys.argv) > 4 else 1000
    files = [picture if i % 2 == 0 else other for i in range(count)]
    rss = {}
    with subprocess.Popen([tool] + files, stdout=subprocess.PIPE, text=True) as run:
        print(f"{'drops':>6} {'resident MB':>12}")
        for line in run.stdout:
            drop = json.loads(line)
            if drop["drop"] % EVERY == 0:
                rss[drop["drop"]] = drop["rss_kb"] / 1024.0
                print(f"{drop['drop']:>6} {rss[drop['drop']]:>12.1f}", flush=True)
    if run.returncode != 0:
        sys.exit(f"soak: the tool failed ({run.returncode})")
    if EVERY in rss and count in rss:
        print(f"after {count} drops: {rss[count] - rss[EVERY]:+.1f} MB against after {EVERY}")


if __name__ == "__main__":
    main()
