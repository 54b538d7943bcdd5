#!/usr/bin/python3
"""Adds a rotation (an `irot` property, in quarter turns anticlockwise) to the
primary picture of a HEIF file that an encoder wrote without one, moving the
offsets of the data after the metadata by as many bytes as it grew.
Usage: turn_heif.py FILE QUARTER_TURNS"""

import struct
import sys


def boxes(data, start, end):
    at = start
    while at < end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind.decode("latin-1"), at, size
        at += size


def child(data, parent, header, kind):
    kind_at, size = parent
    for k, at, s in boxes(data, kind_at + header, kind_at + size):
        if k == kind:
            return at, s
    raise SystemExit(f"no {kind} box")


def uint(data, at, size):
    return int.from_bytes(data[at:at + size], "big") if size else 0


def grown(box, extra):
    return struct.pack(">I", len(box) + len(extra)) + box[4:] + extra


def turned(data, quarter_turns):
    meta = child(data, (0, len(data)), 0, "meta")
    iprp = child(data, meta, 12, "iprp")
    ipco = child(data, iprp, 8, "ipco")
    ipma = child(data, iprp, 8, "ipma")
    pitm = child(data, meta, 12, "pitm")
    iloc = child(data, meta, 12, "iloc")
    primary = uint(data, pitm[0] + 12, 2 if data[pitm[0] + 8] == 0 else 4)
    index = sum(1 for _ in boxes(data, ipco[0] + 8, ipco[0] + ipco[1])) + 1
    irot = struct.pack(">I4sB", 9, b"irot", quarter_turns & 3)

    # The primary item's associations in ipma, one more of them essential.
    at, size = ipma
    version, flags = data[at + 8], uint(data, at + 9, 3)
    id_size, wide = (2 if version < 1 else 4), flags & 1
    out = bytearray(data[at:at + 16])
    p = at + 16
    for _ in range(uint(data, at + 12, 4)):
        item = uint(data, p, id_size)
        count = data[p + id_size]
        body = data[p + id_size + 1:p + id_size + 1 + count * (2 if wide else 1)]
        p += id_size + 1 + len(body)
        if item == primary:
            body += struct.pack(">H", 0x8000 | index) if wide else bytes([0x80 | index])
            count += 1
        out += item.to_bytes(id_size, "big") + bytes([count]) + body
    new_ipma = struct.pack(">I", len(out)) + bytes(out[4:])
    new_ipco = grown(data[ipco[0]:ipco[0] + ipco[1]], irot)
    delta = len(new_ipco) - ipco[1] + len(new_ipma) - ipma[1]

    # Items stored in the file (not in idat) move with everything after meta.
    at, size = iloc
    version = data[at + 8]
    offset_size, length_size = data[at + 12] >> 4, data[at + 12] & 15
    base_size, index_size = data[at + 13] >> 4, (data[at + 13] & 15 if version else 0)
    new_iloc = bytearray(data[at:at + size])
    count_size = 2 if version < 2 else 4
    p = at + 14
    items = uint(data, p, count_size)
    p += count_size
    for _ in range(items):
        p += 2 if version < 2 else 4
        method = uint(data, p, 2) & 15 if version else 0
        p += (2 if version else 0) + 2
        base = uint(data, p, base_size)
        base_at = p
        p += base_size
        extents = uint(data, p, 2)
        p += 2
        for _ in range(extents):
            p += index_size
            if method == 0 and base_size == 0:
                off = uint(data, p, offset_size) + delta
                new_iloc[p - at:p - at + offset_size] = off.to_bytes(offset_size, "big")
            p += offset_size + length_size
        if method == 0 and base_size:
            new_iloc[base_at - at:base_at - at + base_size] = (base + delta).to_bytes(base_size, "big")

    def replaced(start, end, parts):
        return b"".join(parts.get(a, data[a:a + s]) for _, a, s in boxes(data, start, end))

    new_iprp = struct.pack(">I4s", iprp[1] + delta, b"iprp") + replaced(
        iprp[0] + 8, iprp[0] + iprp[1], {ipco[0]: new_ipco, ipma[0]: new_ipma})
    inner = replaced(meta[0] + 12, meta[0] + meta[1], {iprp[0]: new_iprp, iloc[0]: bytes(new_iloc)})
    new_meta = struct.pack(">I", meta[1] + delta) + data[meta[0] + 4:meta[0] + 12] + inner
    if meta[0] > min(a for k, a, _ in boxes(data, 0, len(data)) if k == "mdat"):
        raise SystemExit("the data comes before the metadata")
    return data[:meta[0]] + new_meta + data[meta[0] + meta[1]:]


def main():
    path, quarter_turns = sys.argv[1], int(sys.argv[2])
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(turned(data, quarter_turns))


main()
