"""The icon generator takes only a PNG image of exactly the size asked for and writes its pixels as
straight (not premultiplied) RGBA, rows top to bottom, whatever the PNG's own colour type and depth."""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib


def png(width, height, colour, depth, pixels):
    """A PNG file: colour 2 (RGB) or 6 (RGBA); pixels are channel tuples, rows top to bottom."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    sample = "B" if depth == 8 else "H"
    rows = b"".join(b"\0" + b"".join(struct.pack(">" + sample * len(p), *p) for p in pixels[y * width:(y + 1) * width])
                    for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# Nine pixels that tell the channels, the rows and premultiplication apart (a transparent pixel keeps
# its colour; a half-covered one is not darkened).
RGBA = [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0),
        (1, 2, 3, 4), (200, 100, 50, 255), (255, 255, 255, 1),
        (9, 8, 7, 6), (0, 0, 0, 255), (30, 60, 90, 200)]
GIF = (b"GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00"
       b"\x02\x02D\x01\x00;")
WHOLE = png(3, 3, 6, 8, RGBA)

# (name, file bytes or None for no file, --size, the expected RGBA or a text the failure must hold)
CASES = [
    ("RGBA as it is", WHOLE, "3", bytes(c for p in RGBA for c in p)),
    ("RGB becomes opaque", png(3, 3, 2, 8, [p[:3] for p in RGBA]), "3", bytes(c for p in RGBA for c in p[:3] + (255,))),
    ("16-bit samples keep their high byte", png(3, 3, 6, 16, [tuple(c * 257 for c in p) for p in RGBA]), "3",
     bytes(c for p in RGBA for c in p)),
    ("another size", WHOLE, "4", "is 3 x 3 pixels, not 4 x 4"),
    ("not square", png(3, 2, 6, 8, RGBA[:6]), "3", "is 3 x 2 pixels"),
    ("cut short", WHOLE[:60], "3", "not a readable PNG"),
    ("rows missing", png(3, 3, 6, 8, RGBA[:6]), "3", "not a readable PNG"),
    ("damaged data", WHOLE[:45] + bytes([WHOLE[45] ^ 0xFF]) + WHOLE[46:], "3", "not a readable PNG"),
    ("a GIF image", GIF, "1", "not a readable PNG"),
    ("text", b"32 x 32\n", "32", "not a readable PNG"),
    ("empty", b"", "32", "not a readable PNG"),
    ("no file", None, "3", "cannot read"),
    ("size zero", WHOLE, "0", "positive number"),
    ("size negative", WHOLE, "-3", "positive number"),
    ("size not a number", WHOLE, "3px", "positive number"),
]


def embedded_bytes(cpp):
    body = re.search(r"kRgba\[\] = \{(.*?)\};", cpp, re.S).group(1)
    return bytes(int(v, 16) for v in re.findall(r"0x([0-9a-f]{2})", body))


def main():
    tool = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name, content, size, expected in CASES:
            source, cpp, header = (os.path.join(folder, f) for f in ("in.png", "out.cpp", "out.h"))
            for path in (source, cpp, header):
                if os.path.exists(path):
                    os.remove(path)
            if content is not None:
                with open(source, "wb") as f:
                    f.write(content)
            run = subprocess.run([tool, "--function", "a::b::icon", "--size", size, "--png", source, "--cpp", cpp,
                                  "--header", header], capture_output=True, text=True)
            if isinstance(expected, bytes):
                if run.returncode != 0:
                    failures.append(f"{name}: failed: {run.stderr.strip()}")
                    continue
                with open(cpp) as f:
                    text = f.read()
                if embedded_bytes(text) != expected:
                    failures.append(f"{name}: embedded {embedded_bytes(text).hex()}, expected {expected.hex()}")
                if f".width = {size}, .height = {size}" not in text:
                    failures.append(f"{name}: the icon's size is not {size}")
            elif run.returncode == 0 or expected not in run.stderr or os.path.exists(cpp):
                failures.append(f"{name}: status {run.returncode}, {run.stderr.strip()!r}, expected {expected!r}")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


main()
