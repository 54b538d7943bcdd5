#!/usr/bin/python3
"""Fails when a library includes a header of a library above it: each folder
may include only its own headers and those of the folders listed for it."""

import pathlib
import re
import sys

BELOW = {
    "platform": set(),
    "imagecore": {"platform"},
    "resize": {"imagecore", "platform"},
    "rgbtools": {"resize", "imagecore", "platform"},
    "fsutil": {"platform"},
    "viewer": {"rgbtools", "resize", "imagecore", "platform"},
    "app": {"viewer", "rgbtools", "resize", "imagecore", "platform", "fsutil"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/', re.M)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    wrong = []
    for library, allowed in BELOW.items():
        for path in sorted((root / library).iterdir()):
            if path.suffix not in {".h", ".cpp", ".inc"}:
                continue
            for folder in INCLUDE.findall(path.read_text()):
                if folder != library and folder not in allowed:
                    wrong.append(f"{path.relative_to(root)} includes a header of {folder}/")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
