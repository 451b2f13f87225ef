#!/usr/bin/env python3
"""Draws the house adverts' pictures (assets/ads/images) with nothing but the standard library."""
import math, struct, sys, zlib, os

W, H = 480, 270

def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(max(0, min(255, v)) for px in row for v in px) for row in pixels)
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)

def mix(a, b, t):
    return [int(a[i] + (b[i] - a[i]) * t) for i in range(3)]

def scene(sky_top, sky_low, sun, road, bike, wheelie):
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            c = mix(sky_top, sky_low, y / (H * 0.62)) if y < H * 0.62 else mix(road, [20, 22, 30], (y - H * 0.62) / (H * 0.38))
            if (x - 370) ** 2 + (y - 70) ** 2 < 34 ** 2: c = sun
            # lane marks
            if y > H * 0.8 and y < H * 0.8 + 5 and (x // 40) % 2 == 0: c = [230, 230, 210]
            row.append(c)
        rows.append(row)
    ang = math.radians(28 if wheelie else 0)
    cx, cy = 200, int(H * 0.62) + 30  # rear wheel contact
    def rot(px, py):
        return cx + px * math.cos(ang) - py * math.sin(ang), cy - 26 - (px * math.sin(ang) + py * math.cos(ang))
    rear = rot(0, 0); front = rot(120, 0)
    def disc(p, r, col, hole=0):
        for y in range(int(p[1] - r), int(p[1] + r) + 1):
            for x in range(int(p[0] - r), int(p[0] + r) + 1):
                d = (x - p[0]) ** 2 + (y - p[1]) ** 2
                if 0 <= x < W and 0 <= y < H and hole ** 2 <= d <= r * r: rows[y][x] = col
    def line(a, b, w, col):
        n = int(max(abs(b[0] - a[0]), abs(b[1] - a[1]))) + 1
        for i in range(n + 1):
            t = i / n
            disc((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t), w, col)
    for wp in (rear, front): disc(wp, 26, [15, 15, 18]); disc(wp, 12, [160, 160, 170]);
    seat, bars, tank = rot(40, 34), rot(100, 44), rot(72, 40)
    line(rear, seat, 5, bike); line(seat, tank, 9, bike); line(tank, bars, 6, bike); line(bars, front, 4, [200, 200, 210])
    line(rot(30, 10), rot(95, 12), 8, bike)
    disc(rot(55, 62), 11, [240, 240, 240]); line(rot(55, 52), rot(40, 36), 7, [40, 60, 120]); line(rot(60, 48), bars, 4, [40, 60, 120])
    return rows

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../assets/ads/images")
png(os.path.join(out, "harpia-rr.png"), scene([40, 60, 140], [250, 140, 80], [255, 220, 120], [70, 72, 84], [220, 40, 40], True))
png(os.path.join(out, "test-card.png"), scene([30, 90, 90], [120, 200, 190], [255, 255, 255], [60, 60, 70], [79, 209, 197], False))
