#!/usr/bin/env bash
# Makes a signed release and the update feed document that announces it.
#
#   tools/make_release.sh --secret-key KEY --base-url https://host/releases [--build-dir DIR]
#                         [--component NAME] [--version X.Y.Z] [--notes TEXT] [--out DIR]
#
# The release is the program file that `cmake --install` puts at <prefix>/bin/murel-desktop, so that
# what an update puts in place is what an install puts in place: the tool installs the build folder
# (without --build-dir: build/release, configured with the release preset and built first) into a
# staging prefix of its own, only the install component NAME when one is given, and takes the program
# from there. It is named murel-desktop-<version>-linux-<arch>, signed with minisign (pre-hashed) with
# the trusted comment "version:<version> file:<name>", and <out>/latest.json names its version,
# address and signature. Upload both files: the release under --base-url, the feed at
# <endpoint>/stable/linux/<arch>/latest.json. The secret key stays outside the repository.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="" component="" version="" notes="" out="$root/build/release-artifacts" key="" base_url=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build_dir=$2; shift 2 ;;
    --component) component=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --secret-key) key=$2; shift 2 ;;
    --base-url) base_url=$2; shift 2 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
[ -n "$key" ] || { echo "--secret-key is required" >&2; exit 2; }
case "$base_url" in https://?*) ;; *) echo "--base-url must be an https address" >&2; exit 2 ;; esac
if [ -z "$version" ]; then
  version=$(sed -n 's/^project(murel_desktop VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
fi
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+(-[0-9A-Za-z.-]+)?$ ]] || { echo "not a version: $version" >&2; exit 2; }
if [ -z "$build_dir" ]; then
  build_dir="$root/build/release"
  (cd "$root" && cmake --preset release >/dev/null)
  cmake --build "$build_dir" --target murel-desktop
fi

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
# cmake 3.25 writes every install's manifest into the build folder (install_manifest.txt, or
# install_manifest_<component>.txt), whatever prefix the install is given, and so would overwrite the
# manifest of the user's own install, which the README's removal line reads. The staging install runs a
# copy of the build folder's top install script whose one manifest line writes into the staging folder
# instead; the scripts it includes write none.
python3 - "$build_dir/cmake_install.cmake" "$staging/cmake_install.cmake" "$staging" <<'PY'
import re, sys
source, copy, staging = sys.argv[1:]
with open(source) as f:
    script = f.read()
line = re.compile(r'^file\(WRITE "[^"]*/\$\{CMAKE_INSTALL_MANIFEST\}"$', re.M)
script, count = line.subn(lambda _: f'file(WRITE [[{staging}/${{CMAKE_INSTALL_MANIFEST}}]]', script)
if count != 1:
    sys.exit(f"{source} does not write its manifest where this tool expects; nothing was installed")
with open(copy, "w") as f:
    f.write(script)
PY
cmake -DCMAKE_INSTALL_PREFIX="$staging/prefix" ${component:+-DCMAKE_INSTALL_COMPONENT="$component"} \
  -P "$staging/cmake_install.cmake" >/dev/null
program="$staging/prefix/bin/murel-desktop"
[ -f "$program" ] && [ -x "$program" ] || { echo "the install put no program at bin/murel-desktop" >&2; exit 1; }

arch=$(uname -m)
name="murel-desktop-$version-linux-$arch"
mkdir -p "$out"
install -m 0755 "$program" "$out/$name"
rm -f "$out/$name.minisig"
minisign -S -s "$key" -m "$out/$name" -x "$out/$name.minisig" -t "version:$version file:$name" >/dev/null

python3 - "$out" "$name" "$version" "${base_url%/}/$name" "$notes" <<'PY'
import base64, datetime, json, sys
out, name, version, url, notes = sys.argv[1:]
with open(f"{out}/{name}.minisig", "rb") as f:
    signature = base64.b64encode(f.read()).decode()
feed = {"version": version, "url": url, "signature": signature,
        "pub_date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")}
if notes:
    feed["notes"] = notes
with open(f"{out}/latest.json", "w") as f:
    json.dump(feed, f, indent=2)
    f.write("\n")
PY
echo "$out/$name"
echo "$out/latest.json"
