"""What `cmake --install` puts under a prefix: the program, a desktop entry that desktop-file-validate
accepts and that names the installed program, and the icons in the hicolor theme. Shared by the tree
check and the end-to-end case that starts the installed program."""
import configparser
import os
import struct
import subprocess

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


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def problems(prefix, built_program):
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
    if exec_argv(entry) != [program]:
        found.append(f"Exec={entry['Exec']!r} does not name {program!r}")

    for folder, size in ICONS.items():
        icon = os.path.join(prefix, "share", "icons", "hicolor", folder, "apps", APP_ID + ".png")
        if not os.path.exists(icon):
            found.append(f"no icon {icon}")
        elif png_size(icon) != (size, size):
            found.append(f"{icon} is {png_size(icon)}, expected {size} x {size}")
    return found
