#!/usr/bin/env python3
"""Writes the entries of a Kelvara data package ("datas") as files into a folder."""
import base64
import struct
import sys


def main(package, folder):
    data = open(package, "rb").read()
    if data[:4].upper() != b"DTCC":
        sys.exit("not a data package")
    count, = struct.unpack(">i", data[4:8])
    pos = 8
    for _ in range(max(count, 0)):
        if pos + 9 > len(data):
            break
        value_length, key_length = struct.unpack(">Qb", data[pos:pos + 9])
        value_length &= 0xFFFFFFFF
        pos += 9
        if key_length < 0 or value_length >= 2**31 or pos + key_length + value_length > len(data):
            break
        name = base64.b64decode(data[pos:pos + key_length]).decode("latin-1")
        pos += key_length
        with open(f"{folder}/{name}", "wb") as out:
            out.write(data[pos:pos + value_length])
        pos += value_length
        print(name, value_length)


if __name__ == "__main__":
    main(*sys.argv[1:3])
