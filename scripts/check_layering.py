#!/usr/bin/python3
"""Fails when a library includes a header of a library above it: each folder
may include only its own headers and those of the folders listed for it,
whether it names them from the repository root, in angle brackets or by a
relative path."""

import os
import pathlib
import re
import sys

BELOW = {
    "platform": set(),
    "imagecore": {"platform"},
    "resize": {"imagecore", "platform"},
    "rgbtools": {"resize", "imagecore", "platform"},
    "fsutil": {"platform"},
    "imageio": {"rgbtools", "resize", "imagecore", "platform"},
    "viewer": {"rgbtools", "resize", "imagecore", "platform"},
    "app": {"viewer", "imageio", "rgbtools", "resize", "imagecore", "platform", "fsutil"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)


def included_library(root, source, name):
    """The library folder an include names, or None for anything else."""
    candidates = [pathlib.PurePosixPath(name)]
    if not name.startswith("/"):
        relative = os.path.normpath(os.path.join(source.parent, name))
        candidates.append(pathlib.PurePosixPath(os.path.relpath(relative, root)))
    for path in candidates:
        parts = path.parts
        if len(parts) > 1 and parts[0] in BELOW:
            if path == candidates[0] or (root / path).exists():
                return parts[0]
    return None


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    wrong = []
    for library, allowed in BELOW.items():
        for path in sorted((root / library).rglob("*")):
            if path.suffix not in {".h", ".cpp", ".inc"}:
                continue
            for name in INCLUDE.findall(path.read_text()):
                folder = included_library(root, path, name)
                if folder and folder != library and folder not in allowed:
                    wrong.append(f"{path.relative_to(root)} includes {name}, a header of {folder}/")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
