#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `cmake --install` does for a
# user, and checks what a Linux desktop reads there: the program behind the
# link in bin/, its web-process module beside it, a desktop entry named after
# the application id the windows carry, the icon in the hicolor sizes, and the
# AppStream metadata, each accepted by its validator.
#
#   tests/install/check.sh <build folder>
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

id=$(sed -n 's/^ *"identifier": *"\([^"]*\)".*/\1/p' "$source_dir/config/app.json")
[ -n "$id" ] || fail "no identifier in config/app.json"

program="$prefix/bin/quorva-jyx"
[ -L "$program" ] || fail "bin/quorva-jyx is not a link"
real=$(readlink -f "$program")
[ -x "$real" ] && [ -f "$real" ] || fail "bin/quorva-jyx leads to no program ($real)"
[ -f "$(dirname "$real")/web-extensions/qj_answers.so" ] || fail "the web-process module is not beside the program"

entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry $id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry"
grep -qx "Exec=$program" "$entry" || fail "the entry does not start $program"
grep -qx "StartupWMClass=$id" "$entry" || fail "the entry's window class is not $id"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = "$id" ] || fail "the entry's icon is '$icon', not $id"

for size in 16 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(identify -format '%wx%h' "$png")"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "no AppStream metadata"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli refused $metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata launches no $id.desktop"
grep -q "<release version=\"$(sed -n 's/^ *"version": *"\([^"]*\)".*/\1/p' "$source_dir/config/app.json")\"" "$metainfo" ||
  fail "the metadata's release is not the program's version"
echo "installed and validated: $prefix"
