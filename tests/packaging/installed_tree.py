"""What `cmake --install` puts under a prefix: the program, a desktop entry that desktop-file-validate
accepts and that names the installed program, the icons in the hicolor theme and the AppStream metainfo
that appstreamcli accepts. Shared by the tree check and the end-to-end case that starts the installed
program."""
import configparser
import os
import struct
import subprocess
import xml.etree.ElementTree as ElementTree
import zlib

APP_ID = "org.murel.desktop"
ICONS = {"32x32": 32, "128x128": 128, "128x128@2": 256}


def install(cmake, build_dir, prefix):
    subprocess.run([cmake, "--install", build_dir, "--prefix", prefix], check=True, capture_output=True)


def desktop_entry_path(prefix):
    return os.path.join(prefix, "share", "applications", APP_ID + ".desktop")


def read_entry(prefix):
    parser = configparser.RawConfigParser(interpolation=None)
    parser.optionxform = str
    with open(desktop_entry_path(prefix), encoding="utf-8") as f:
        parser.read_file(f)
    return parser["Desktop Entry"]


def exec_argv(entry):
    """The Exec line's arguments as a desktop reads them: the string's escapes first, then the quoting,
    where a backslash inside double quotes escapes ", `, $ and itself."""
    value = entry["Exec"].replace("\\\\", "\\").replace("%%", "%")
    args, current, quoted, i = [], None, False, 0
    while i < len(value):
        c = value[i]
        if quoted and c == "\\" and i + 1 < len(value) and value[i + 1] in '"`$\\':
            current, i = current + value[i + 1], i + 2
            continue
        if c == '"':
            quoted, current = not quoted, current or ""
        elif c == " " and not quoted:
            if current is not None:
                args.append(current)
            current = None
        else:
            current = (current or "") + c
        i += 1
    if current is not None:
        args.append(current)
    return args


def metainfo_path(prefix):
    return os.path.join(prefix, "share", "metainfo", APP_ID + ".metainfo.xml")


def icon_path(prefix, folder):
    return os.path.join(prefix, "share", "icons", "hicolor", folder, "apps", APP_ID + ".png")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def png_rgba(path):
    """A non-interlaced 8-bit RGB or RGBA PNG's width, height and pixels as (r, g, b, a), rows top to
    bottom."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, header, compressed = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError(f"{path}: only non-interlaced 8-bit RGB and RGBA images are read here")
    raw, stride, rows, previous = zlib.decompress(compressed), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, row = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(row)
        previous = row
    pixels = [tuple(row[x * channels:(x + 1) * channels]) + ((255,) if channels == 3 else ()) for row in rows
              for x in range(width)]
    return width, height, pixels


def portuguese(text):
    """Whether a text reads as Portuguese rather than as a placeholder: words, some with its accents."""
    return bool(text) and len(text.split()) >= 3 and any(c in text for c in "áâãàçéêíóôõú")


def metainfo_problems(prefix, version):
    """What a software centre would miss or refuse in the installed metainfo."""
    path = metainfo_path(prefix)
    if not os.path.isfile(path):
        return [f"no metainfo {path}"]
    found = []
    # --strict fails on every issue above the pedantic hints, warnings and infos included.
    validate = subprocess.run(["appstreamcli", "validate", "--no-net", "--strict", path], capture_output=True,
                              text=True)
    if validate.returncode != 0:
        found.append("appstreamcli validate: " + (validate.stdout + validate.stderr).strip())
    component = ElementTree.parse(path).getroot()
    text = lambda tag: (component.findtext(tag) or "").strip()
    expected = {"id": APP_ID, "name": "Murel", "launchable": APP_ID + ".desktop",
                "project_license": "LicenseRef-proprietary", "metadata_license": "CC0-1.0"}
    for tag, value in expected.items():
        if text(tag) != value:
            found.append(f"metainfo <{tag}> is {text(tag)!r}, expected {value!r}")
    if component.get("type") != "desktop-application":
        found.append(f"metainfo component type {component.get('type')!r}")
    launchable = component.find("launchable")
    if launchable is None or launchable.get("type") != "desktop-id":
        found.append("the metainfo's launchable is not a desktop-id")
    elif not os.path.isfile(os.path.join(prefix, "share", "applications", text("launchable"))):
        found.append(f"the metainfo launches {text('launchable')!r}, which the install does not put in place")
    if not portuguese(text("summary")):
        found.append(f"metainfo <summary> {text('summary')!r} is not a Portuguese text")
    description = " ".join("".join(p.itertext()) for p in component.iter("p"))
    if not portuguese(description):
        found.append("the metainfo's description has no Portuguese paragraph")
    releases = [r.get("version") for r in component.iter("release")]
    if not releases or releases[0] != version:
        found.append(f"the metainfo's newest release is {releases[:1]}, the project is {version}")
    return found


def problems(prefix, built_program, version):
    """Everything wrong with the installed tree, as a list of texts (empty when it is right)."""
    found = []
    program = os.path.join(prefix, "bin", "murel-desktop")
    if not os.access(program, os.X_OK):
        return [f"no executable program at {program}"]
    with open(program, "rb") as a, open(built_program, "rb") as b:
        if a.read() != b.read():
            found.append("the installed program is not the one built")

    validate = subprocess.run(["desktop-file-validate", desktop_entry_path(prefix)], capture_output=True, text=True)
    if validate.returncode != 0 or validate.stdout.strip():
        found.append("desktop-file-validate: " + (validate.stdout + validate.stderr).strip())
    entry = read_entry(prefix)
    expected = {"Type": "Application", "Name": "Murel", "Icon": APP_ID, "Terminal": "false",
                "StartupWMClass": "Org.murel.desktop"}
    for key, value in expected.items():
        if entry.get(key) != value:
            found.append(f"{key}={entry.get(key)!r}, expected {value!r}")
    if "Finance" not in entry.get("Categories", "").split(";"):
        found.append(f"Categories={entry.get('Categories')!r} lacks Finance")
    if not portuguese(entry.get("Comment")):
        found.append(f"Comment={entry.get('Comment')!r} is not a Portuguese text")
    keywords = [k for k in entry.get("Keywords", "").split(";") if k]
    if not portuguese(" ".join(keywords)):
        found.append(f"Keywords={entry.get('Keywords')!r} are not Portuguese words")
    if exec_argv(entry) != [program]:
        found.append(f"Exec={entry['Exec']!r} does not name {program!r}")

    for folder, size in ICONS.items():
        icon = icon_path(prefix, folder)
        if not os.path.exists(icon):
            found.append(f"no icon {icon}")
        elif png_size(icon) != (size, size):
            found.append(f"{icon} is {png_size(icon)}, expected {size} x {size}")
    return found + metainfo_problems(prefix, version)
