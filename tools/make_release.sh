#!/usr/bin/env bash
# Makes a signed release and the update feed document that announces it.
#
#   tools/make_release.sh --secret-key KEY --base-url https://host/releases [--program FILE]
#                         [--version X.Y.Z] [--notes TEXT] [--out DIR]
#
# Without --program it builds the program with the release preset first. The release is the program
# itself (one executable, installed by putting it in place of the old one), named
# murel-desktop-<version>-linux-<arch>; it is signed with minisign (pre-hashed), with the trusted
# comment "version:<version> file:<name>", and <out>/latest.json names its version, address and
# signature. Upload both files: the release under --base-url, the feed at
# <endpoint>/stable/linux/<arch>/latest.json. The secret key stays outside the repository.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
program="" version="" notes="" out="$root/build/release-artifacts" key="" base_url=""
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=$2; shift 2 ;;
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
if [ -z "$program" ]; then
  cmake --preset release -S "$root" >/dev/null
  cmake --build "$root/build/release" --target murel-desktop
  program="$root/build/release/src/murel-desktop"
fi
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }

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
