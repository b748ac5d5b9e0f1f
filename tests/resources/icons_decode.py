#!/usr/bin/env python3
"""The theme icons are compressed PNGs that an ordinary inflater reads back whole: each IDAT
stream inflates (zlib checks its Adler-32) to one filter byte and n RGBA pixels per row, every
chunk's CRC holds, and together they stay small. Usage: icons_decode.py ICON_FOLDER"""
import struct
import sys
import zlib

folder = sys.argv[1]
failures = 0
total = 0
for n in (16, 22, 24, 32, 48, 64, 128, 256):
    data = open(f"{folder}/{n}.png", "rb").read()
    total += len(data)
    at, idat, width = 8, b"", None
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            print(f"FAIL {n}.png: bad CRC in {kind!r}")
            failures += 1
        if kind == b"IHDR":
            width = struct.unpack(">I", body[:4])[0]
        if kind == b"IDAT":
            idat += body
        at += 12 + length
    try:
        raw = zlib.decompress(idat)
    except zlib.error as e:
        print(f"FAIL {n}.png: {e}")
        failures += 1
        continue
    rows_ok = len(raw) == n * (4 * n + 1) and all(raw[r * (4 * n + 1)] <= 4 for r in range(n))
    if width != n or not rows_ok:
        print(f"FAIL {n}.png: {width} wide, {len(raw)} bytes of rows")
        failures += 1
# Stored uncompressed they took 363,799 bytes.
if total > 64 * 1024:
    print(f"FAIL the icons take {total} bytes")
    failures += 1
print(f"icons: {9 - failures} passed, {failures} failed ({total} bytes)")
sys.exit(1 if failures else 0)
