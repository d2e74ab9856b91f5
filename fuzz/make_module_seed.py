#!/usr/bin/env python3
"""Writes a tiny Impulse Tracker module (one 8-bit sample, one pattern of one
note) to start the music fuzzer from something the module player accepts.
Usage: make_module_seed.py OUT"""
import struct
import sys

ROWS = 64
SAMPLE = bytes([0x40] * 32 + [0xC0] * 32)  # one cycle of a square wave, signed

# Pattern: channel 1 plays C-5 with sample 1 on row 0; every other row is empty.
packed = bytes([0x81, 0x03, 60, 1, 0]) + bytes(ROWS - 1)
pattern = struct.pack("<HH4x", len(packed), ROWS) + packed

orders = bytes([0, 255])
header_size = 0xC0
sample_hdr_at = header_size + len(orders) + 4 + 4  # after one sample and one pattern offset
pattern_at = sample_hdr_at + 0x50
data_at = pattern_at + len(pattern)

header = bytearray(header_size)
header[0:4] = b"IMPM"
header[4:4 + 4] = b"seed"
struct.pack_into("<HHHHHHHH", header, 0x20, len(orders), 0, 1, 1, 0x0214, 0x0214, 1, 0)
struct.pack_into("<BBBBBB", header, 0x30, 128, 48, 6, 125, 128, 0)
for ch in range(64):
    header[0x40 + ch] = 32  # centre
    header[0x80 + ch] = 64  # full channel volume

sample = bytearray(0x50)
sample[0:4] = b"IMPS"
sample[0x11] = 64  # global volume
sample[0x12] = 1  # sample present, 8-bit, no loop
sample[0x13] = 64  # volume
sample[0x2E] = 1  # signed samples
struct.pack_into("<III", sample, 0x30, len(SAMPLE), 0, 0)
struct.pack_into("<I", sample, 0x3C, 8363)
struct.pack_into("<I", sample, 0x48, data_at)

out = (bytes(header) + orders + struct.pack("<I", sample_hdr_at) + struct.pack("<I", pattern_at)
       + bytes(sample) + pattern + SAMPLE)
with open(sys.argv[1], "wb") as f:
    f.write(out)
