#!/usr/bin/env python3
"""Draws the training curve (points per game against pubeval) as a PNG.

Reads the curve.csv that `kv2-ai train` writes (games,ppg,ci95,...) and
writes a line chart with the 95% confidence band. Standard library only: the
pixels are drawn here and packed into a PNG with zlib.

usage: plot_curve.py curve.csv out.png [--title TEXT] [--from GAMES] [--mark GAMES:PPG:LABEL ...]
"""
import csv
import struct
import sys
import zlib

# A 5x7 bitmap font: each glyph is seven rows of five bits.
FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    ",": ["00000", "00000", "00000", "00000", "01100", "00100", "01000"],
    "-": ["00000", "00000", "00000", "11111", "00000", "00000", "00000"],
    "+": ["00000", "00100", "00100", "11111", "00100", "00100", "00000"],
    "(": ["00010", "00100", "01000", "01000", "01000", "00100", "00010"],
    ")": ["01000", "00100", "00010", "00010", "00010", "00100", "01000"],
    "%": ["11001", "11010", "00010", "00100", "01000", "01011", "10011"],
    ":": ["00000", "01100", "01100", "00000", "01100", "01100", "00000"],
    "/": ["00001", "00010", "00010", "00100", "01000", "01000", "10000"],
    " ": ["00000"] * 7,
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "10001", "11001", "10101", "10011", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "Z": ["11111", "00001", "00010", "00100", "01000", "10000", "11111"],
}


class Canvas:
    def __init__(self, width, height, background=(255, 255, 255)):
        self.w, self.h = width, height
        self.px = [bytearray(bytes(background) * width) for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][3 * x:3 * x + 3] = bytes(colour)

    def blend(self, x, y, colour, alpha):
        if 0 <= x < self.w and 0 <= y < self.h:
            row = self.px[y]
            for k in range(3):
                row[3 * x + k] = int(row[3 * x + k] * (1 - alpha) + colour[k] * alpha)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                self.set(x, y, colour)

    def line(self, x0, y0, x1, y1, colour, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0), 1) * 2)
        r = width // 2
        for s in range(steps + 1):
            t = s / steps
            x = round(x0 + (x1 - x0) * t)
            y = round(y0 + (y1 - y0) * t)
            for dy in range(-r, width - r):
                for dx in range(-r, width - r):
                    self.set(x + dx, y + dy, colour)

    def text(self, x, y, s, colour, scale=2, anchor="left"):
        width = len(s) * 6 * scale
        if anchor == "center":
            x -= width // 2
        elif anchor == "right":
            x -= width
        for ch in s.upper():
            glyph = FONT.get(ch, FONT[" "])
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "1":
                        self.rect(x + gx * scale, y + gy * scale, x + gx * scale + scale - 1,
                                  y + gy * scale + scale - 1, colour)
            x += 6 * scale

    def png(self):
        raw = b"".join(b"\x00" + bytes(row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def nice_step(span, target):
    raw = span / max(target, 1)
    for exp in range(-3, 8):
        for base in (1, 2, 2.5, 5):
            step = base * 10 ** exp
            if step >= raw:
                return step
    return raw


def label_games(g):
    if g >= 1_000_000:
        return ("%.1fM" % (g / 1e6)).replace(".0M", "M")
    if g >= 1000:
        return "%dK" % round(g / 1000)
    return "%d" % g


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    title = "NET VS PUBEVAL DURING TRAINING"
    marks = []
    first = 0.0
    args = argv[3:]
    while args:
        if args[0] == "--title" and len(args) > 1:
            title = args[1]
            args = args[2:]
        elif args[0] == "--from" and len(args) > 1:
            first = float(args[1])
            args = args[2:]
        elif args[0] == "--mark" and len(args) > 1:
            g, p, lab = args[1].split(":", 2)
            marks.append((float(g), float(p), lab))
            args = args[2:]
        else:
            print("unknown argument", args[0])
            return 2
    rows = []
    with open(argv[1]) as f:
        for r in csv.DictReader(f):
            if float(r["games"]) >= first:
                rows.append((float(r["games"]), float(r["ppg"]), float(r["ci95"])))
    if not rows:
        print("no data")
        return 1
    W, H = 960, 600
    left, right, top, bottom = 110, 40, 80, 80
    c = Canvas(W, H)
    gmin = min(r[0] for r in rows)
    gmax = max(r[0] for r in rows + [(m[0], 0, 0) for m in marks])
    if gmax <= gmin:
        gmax = gmin + 1
    lo = min(min(r[1] - r[2] for r in rows), min([m[1] for m in marks] or [0]), -0.1)
    hi = max(max(r[1] + r[2] for r in rows), max([m[1] for m in marks] or [0]), 0.1)
    pad = (hi - lo) * 0.05
    lo, hi = lo - pad, hi + pad

    def X(g):
        return left + (W - left - right) * (g - gmin) / (gmax - gmin)

    def Y(p):
        return top + (H - top - bottom) * (hi - p) / (hi - lo)

    grid, axis, ink = (225, 225, 225), (60, 60, 60), (30, 30, 30)
    ystep = nice_step(hi - lo, 10)
    v = (int(lo / ystep) - 1) * ystep
    while v <= hi:
        if v >= lo:
            y = round(Y(v))
            c.line(left, y, W - right, y, grid)
            c.text(left - 10, y - 7, "%+.2f" % v if abs(v) > 1e-9 else "0", ink, 2, "right")
        v += ystep
    xstep = nice_step(gmax - gmin, 10)
    g = -(-gmin // xstep) * xstep
    while g <= gmax + 1e-9:
        x = round(X(g))
        c.line(x, top, x, H - bottom, grid)
        c.text(x, H - bottom + 10, label_games(g), ink, 2, "center")
        g += xstep
    c.line(left, round(Y(0)), W - right, round(Y(0)), (150, 150, 150), 2)
    c.line(left, top, left, H - bottom, axis, 2)
    c.line(left, H - bottom, W - right, H - bottom, axis, 2)

    # Confidence band, then the curve.
    band = (70, 130, 220)
    for (g0, p0, c0), (g1, p1, c1) in zip(rows, rows[1:]):
        x0, x1 = round(X(g0)), round(X(g1))
        for x in range(x0, x1 + 1):
            t = (x - x0) / max(x1 - x0, 1)
            p, ci = p0 + (p1 - p0) * t, c0 + (c1 - c0) * t
            for y in range(round(Y(p + ci)), round(Y(p - ci)) + 1):
                c.blend(x, y, band, 0.18)
    for (g0, p0, _), (g1, p1, _) in zip(rows, rows[1:]):
        c.line(round(X(g0)), round(Y(p0)), round(X(g1)), round(Y(p1)), (20, 70, 170), 3)
    for g, p, _ in rows:
        c.rect(round(X(g)) - 2, round(Y(p)) - 2, round(X(g)) + 2, round(Y(p)) + 2, (20, 70, 170))
    for g, p, lab in marks:
        x, y = round(X(g)), round(Y(p))
        c.rect(x - 5, y - 5, x + 5, y + 5, (200, 60, 30))
        c.text(x - 10, y - 24, lab, (200, 60, 30), 2, "right" if x > W / 2 else "left")

    c.text(W // 2, 12, title, ink, 3, "center")
    c.text((left + W - right) // 2, H - 40, "SELF-PLAY GAMES", ink, 2, "center")
    c.text(left, top - 28, "POINTS PER GAME, 95% CONFIDENCE BAND", ink, 2)
    with open(argv[2], "wb") as f:
        f.write(c.png())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
