"""The 24-bit BMP form the image generators write: rows bottom up, each padded to 4 bytes."""
import struct


def bmp24(w, h, px):
    """px: h rows of w (r, g, b) tuples, top row first."""
    stride = (w * 3 + 3) & ~3
    rows = b""
    for y in range(h - 1, -1, -1):
        row = b"".join(struct.pack("<BBB", b, g, r) for r, g, b in px[y])
        rows += row + b"\0" * (stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return header + info + rows
