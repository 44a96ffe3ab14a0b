#!/usr/bin/env python3
"""Build Orvix's bitmaps and icons from the text sources in res/art/.

    python3 tools/make_art.py           write every output
    python3 tools/make_art.py --check   exit 1 if any committed output is stale

Everything is derived from the sources alone, so the same sources always give
the same bytes: no timestamps, and the skin noise comes from our own LCG.
"""

import math
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART = os.path.join(ROOT, "res", "art")

GLYPH_IDS = [str(n) for n in range(132, 153)] + ["154", "156", "158", "159",
                                                 "161", "162", "163", "164"]
GLYPH_SIZE = 30
GLYPH_MARGIN = 2          # the key outline is drawn over the cell's rim

BAND_W, BAND_H = 350, 25
BAND_TOP, BAND_ROWS = 5, 15
BAND_X0, BAND_X1 = 8, 338
BAND_PERIOD = 44

SKIN_W, SKIN_H = 351, 246
SKIN_PLAIN_COLOURS = 15

# Windows' 16-colour VGA palette, as (r, g, b).
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
ICONS = {
    "full_107": [32, 16],
    "full_108": [16],
    "plain_107": [32, 16],
    "plain_108": [16],
}


class ArtError(Exception):
    pass


# ---------------------------------------------------------------- sources

def read_source(name):
    path = os.path.join(ART, name)
    try:
        with open(path, encoding="ascii") as f:
            return f.read().splitlines()
    except (OSError, UnicodeDecodeError) as e:
        raise ArtError("cannot read %s: %s" % (path, e))


def sections(name):
    """Split a source into (key, rest-of-header, [lines], header line no).

    A section starts at a line '== key ...'; blank lines and lines starting
    with ';' are comments, everything else belongs to the current section.
    """
    out = []
    for no, line in enumerate(read_source(name), 1):
        if line.startswith("=="):
            words = line[2:].split(None, 1)
            if not words:
                raise ArtError("%s:%d: header without a name" % (name, no))
            out.append((words[0], words[1] if len(words) > 1 else "", [], no))
        elif not line.strip() or line.startswith(";"):
            continue
        elif not out:
            raise ArtError("%s:%d: text before the first '==' header" % (name, no))
        else:
            out[-1][2].append((no, line.rstrip()))
    return out


def grid(name, key, no, rows, width, height, alphabet):
    if len(rows) != height:
        raise ArtError("%s:%d: '%s' has %d rows, want %d"
                       % (name, no, key, len(rows), height))
    for rno, row in rows:
        if len(row) != width:
            raise ArtError("%s:%d: row is %d wide, want %d"
                           % (name, rno, len(row), width))
        bad = set(row) - set(alphabet)
        if bad:
            raise ArtError("%s:%d: unexpected %s" % (name, rno, "".join(sorted(bad))))
    return [row for _, row in rows]


# ---------------------------------------------------------------- bitmaps

def bmp(width, height, bpp, palette, rows):
    """A bottom-up BI_RGB DIB file.  rows: top-down list of packed row bytes."""
    stride = (width * bpp + 31) // 32 * 4
    body = b"".join(r.ljust(stride, b"\0") for r in reversed(rows))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    off = 14 + 40 + len(pal)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0,
                       len(body), 2835, 2835, len(palette), 0)
    head = struct.pack("<2sIHHI", b"BM", off + len(body), 0, 0, off)
    return head + info + pal + body


def pack_bits(bits):
    out = bytearray((len(bits) + 7) // 8)
    for i, v in enumerate(bits):
        if v:
            out[i >> 3] |= 0x80 >> (i & 7)
    return bytes(out)


def pack_nibbles(vals):
    out = bytearray((len(vals) + 1) // 2)
    for i, v in enumerate(vals):
        out[i >> 1] |= v << 4 if i % 2 == 0 else v
    return bytes(out)


def mask_bmp(width, height, black):
    """1 bpp, index 0 black, 1 white; black[y][x] true marks the ink."""
    rows = [pack_bits([0 if v else 1 for v in r]) for r in black]
    return bmp(width, height, 1, [(0, 0, 0), (255, 255, 255)], rows)


# ---------------------------------------------------------------- glyphs

def glyphs():
    name = "glyphs.txt"
    seen = {}
    for key, _, rows, no in sections(name):
        if key in seen:
            raise ArtError("%s:%d: glyph %s drawn twice" % (name, no, key))
        if key not in GLYPH_IDS and key != "145p":
            raise ArtError("%s:%d: no glyph is called %s" % (name, no, key))
        g = grid(name, key, no, rows, GLYPH_SIZE, GLYPH_SIZE, "#.")
        m = GLYPH_MARGIN
        for y, row in enumerate(g):
            if "#" in row[:m] + row[-m:] or (("#" in row) and (y < m or y >= GLYPH_SIZE - m)):
                raise ArtError("%s:%d: glyph %s inks the outline rim" % (name, no, key))
        if "#" not in "".join(g):
            raise ArtError("%s:%d: glyph %s is empty" % (name, no, key))
        seen[key] = g
    missing = [k for k in GLYPH_IDS + ["145p"] if k not in seen]
    if missing:
        raise ArtError("%s: missing glyphs %s" % (name, ", ".join(missing)))
    out = {}
    for key, g in seen.items():
        fn = "glyph_145_plain.bmp" if key == "145p" else "glyph_%s.bmp" % key
        out["res/bitmaps/" + fn] = mask_bmp(
            GLYPH_SIZE, GLYPH_SIZE, [[c == "#" for c in r] for r in g])
    return out


# ---------------------------------------------------------------- band

def band():
    name = "band_link.txt"
    parts = {}
    for key, _, rows, no in sections(name):
        if key in parts:
            raise ArtError("%s:%d: '%s' given twice" % (name, no, key))
        if key not in ("link", "left", "right"):
            raise ArtError("%s:%d: unknown section '%s'" % (name, no, key))
        width = BAND_PERIOD if key == "link" else len(rows[0][1]) if rows else 0
        parts[key] = grid(name, key, no, rows, width, BAND_ROWS, "#.")
    if "link" not in parts:
        raise ArtError("%s: no 'link' section" % name)
    ink = [[False] * BAND_W for _ in range(BAND_H)]
    link = parts["link"]
    for r in range(BAND_ROWS):
        for x in range(BAND_X0, BAND_X1 + 1):
            ink[BAND_TOP + r][x] = link[r][(x - BAND_X0) % BAND_PERIOD] == "#"
    # The last link is cut short, so the ends are drawn over the tiling.
    for key, x0 in (("left", BAND_X0),
                    ("right", BAND_X1 + 1 - len(parts.get("right", [""])[0]))):
        for r, row in enumerate(parts.get(key, [])):
            for i, c in enumerate(row):
                ink[BAND_TOP + r][x0 + i] = c == "#"
    return {"res/bitmaps/band_mask.bmp": mask_bmp(BAND_W, BAND_H, ink)}


# ---------------------------------------------------------------- skin

class Lcg:
    """Numerical Recipes' 32-bit LCG; we only want stable noise."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s

    def unit(self):
        """-1 .. 1, from the high bits (the low ones cycle short)."""
        return (self.next() >> 8) / float(1 << 23) - 1.0


def skin_params():
    name = "skin.txt"
    p = {}
    for no, line in enumerate(read_source(name), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if "=" not in line:
            raise ArtError("%s:%d: want key = value" % (name, no))
        k, v = (s.strip() for s in line.split("=", 1))
        try:
            p[k] = [float(s) for s in v.replace(",", " ").split()]
        except ValueError:
            raise ArtError("%s:%d: '%s' is not a number list" % (name, no, v))
    want = {"seed": 1, "base": 3, "tint": 3, "light": 1, "reach": 1,
            "grain": 1, "streak": 1, "streak_len": 1, "speck": 1}
    for k, n in want.items():
        if len(p.get(k, [])) != n:
            raise ArtError("%s: '%s' needs %d value(s)" % (name, k, n))
    unknown = set(p) - set(want)
    if unknown:
        raise ArtError("%s: unknown keys %s" % (name, ", ".join(sorted(unknown))))
    return {k: (v[0] if len(v) == 1 else v) for k, v in p.items()}


def box_blur_wrap(vals, radius):
    """Running mean along a row, wrapping so the streaks have no seam."""
    n = len(vals)
    w = 2 * radius + 1
    acc = sum(vals[i % n] for i in range(-radius, radius + 1))
    out = []
    for x in range(n):
        out.append(acc / w)
        acc += vals[(x + radius + 1) % n] - vals[(x - radius) % n]
    return out


def skin_pixels():
    p = skin_params()
    rng = Lcg(int(p["seed"]))
    radius = int(p["streak_len"])
    W, H = SKIN_W, SKIN_H
    # Grain: each row is its own long-streaked noise, plus a per-row offset,
    # so the texture reads as horizontal brushing.
    lum = []
    for y in range(H):
        row_off = rng.unit() * p["grain"]
        streaks = box_blur_wrap([rng.unit() for _ in range(W)], radius)
        # a box blur shrinks the spread by about sqrt(width)
        gain = p["streak"] * math.sqrt(2 * radius + 1)
        lum.append([row_off + s * gain + rng.unit() * p["speck"] for s in streaks])
    # Light falls from the upper left; squared so it fades out softly.
    reach = p["reach"]
    pixels = []
    for y in range(H):
        row = []
        for x in range(W):
            # only exactly rounded float operations, so every platform
            # gets the same bytes
            d = math.sqrt((x / W) * (x / W) + (y / H) * (y / H)) / reach
            f = max(0.0, 1.0 - d)
            lit = f * f * p["light"]
            v = lum[y][x] + lit
            row.append(tuple(
                max(0, min(255, int(b + v * t + 0.5)))
                for b, t in zip(p["base"], p["tint"])))
        pixels.append(row)
    return pixels


def quantise(pixels, n):
    """Median cut to n colours, then nearest colour with no dithering."""
    counts = {}
    for row in pixels:
        for c in row:
            counts[c] = counts.get(c, 0) + 1
    boxes = [sorted(counts.items())]
    while len(boxes) < n:
        # split the box with the widest spread (the fullest on a tie), so the
        # rare bright corner still gets shades of its own
        best = None
        for i, b in enumerate(boxes):
            if len(b) < 2:
                continue
            pop = sum(k for _, k in b)
            spread = max(max(v[0][c] for v in b) - min(v[0][c] for v in b)
                         for c in range(3))
            score = (spread, pop)
            if best is None or score > best[2]:
                best = (pop, i, score)
        if best is None:
            break
        b = boxes.pop(best[1])
        ch = max(range(3), key=lambda c: (max(v[0][c] for v in b) - min(v[0][c] for v in b), -c))
        b.sort(key=lambda v: (v[0][ch], v[0]))
        half, acc, cut = best[0] / 2.0, 0, 1
        for j, (_, k) in enumerate(b[:-1]):
            acc += k
            if acc >= half:
                cut = j + 1
                break
        boxes[best[1]:best[1]] = [b[:cut], b[cut:]]
    palette = []
    for b in boxes:
        pop = sum(k for _, k in b)
        palette.append(tuple((sum(c[i] * k for c, k in b) + pop // 2) // pop
                             for i in range(3)))
    palette.sort(key=lambda c: (sum(c), c))
    lookup = {}
    for c in counts:
        lookup[c] = min(range(len(palette)), key=lambda i: (
            sum((a - b) ** 2 for a, b in zip(c, palette[i])), i))
    return palette, [[lookup[c] for c in row] for row in pixels]


def skins():
    pix = skin_pixels()
    full = bmp(SKIN_W, SKIN_H, 24, [],
               [bytes(v for r, g, b in row for v in (b, g, r)) for row in pix])
    palette, idx = quantise(pix, SKIN_PLAIN_COLOURS)
    if len(palette) != SKIN_PLAIN_COLOURS:
        raise ArtError("skin has too few colours to make a %d-colour copy"
                       % SKIN_PLAIN_COLOURS)
    plain = bmp(SKIN_W, SKIN_H, 8, palette, [bytes(r) for r in idx])
    return {"res/bitmaps/skin_full.bmp": full,
            "res/bitmaps/skin_plain.bmp": plain}


# ---------------------------------------------------------------- icons

def icon_image(size, rows):
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA16)
    xor = [pack_nibbles([0 if c == "." else int(c, 16) for c in r]) for r in rows]
    andm = [pack_bits([c == "." for c in r]) for r in rows]
    xs, ans = (size * 4 + 31) // 32 * 4, (size + 31) // 32 * 4
    body = (b"".join(r.ljust(xs, b"\0") for r in reversed(xor))
            + b"".join(r.ljust(ans, b"\0") for r in reversed(andm)))
    info = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0,
                       len(body), 0, 0, 16, 0)
    return info + pal + body


def icons():
    name = "icons.txt"
    found = {}
    for key, rest, rows, no in sections(name):
        try:
            size = int(rest.split()[0])
        except (IndexError, ValueError):
            raise ArtError("%s:%d: header wants a size: '== %s 32'" % (name, no, key))
        if size not in ICONS.get(key, []):
            raise ArtError("%s:%d: no %dx%d image belongs in %s" % (name, no, size, size, key))
        if (key, size) in found:
            raise ArtError("%s:%d: %s %d drawn twice" % (name, no, key, size))
        found[key, size] = grid(name, key, no, rows, size, size, "0123456789abcdef.")
    out = {}
    for key, sizes in ICONS.items():
        imgs = []
        for s in sizes:
            if (key, s) not in found:
                raise ArtError("%s: %s has no %dx%d image" % (name, key, s, s))
            imgs.append((s, icon_image(s, found[key, s])))
        data = struct.pack("<HHH", 0, 1, len(imgs))
        off = 6 + 16 * len(imgs)
        for s, img in imgs:
            data += struct.pack("<BBBBHHII", s, s, 16, 0, 1, 4, len(img), off)
            off += len(img)
        out["res/icons/%s.ico" % key] = data + b"".join(img for _, img in imgs)
    return out


# ---------------------------------------------------------------- main

def build():
    out = {}
    for part in (glyphs, band, skins, icons):
        out.update(part())
    return out


def main(argv):
    check = "--check" in argv[1:]
    if [a for a in argv[1:] if a != "--check"]:
        print("usage: make_art.py [--check]", file=sys.stderr)
        return 2
    try:
        files = build()
    except ArtError as e:
        print("make_art: %s" % e, file=sys.stderr)
        return 1
    if check:
        stale = []
        for rel in sorted(files):
            try:
                with open(os.path.join(ROOT, rel), "rb") as f:
                    same = f.read() == files[rel]
            except OSError:
                same = False
            if not same:
                stale.append(rel)
        if stale:
            print("art out of step with res/art (run tools/make_art.py):")
            for rel in stale:
                print("  " + rel)
            return 1
        print("art in step: %d files" % len(files))
        return 0
    for rel in sorted(files):
        path = os.path.join(ROOT, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(files[rel])
    print("wrote %d files" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
