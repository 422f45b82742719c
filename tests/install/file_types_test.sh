#!/usr/bin/env bash
# The file types the installed program claims, asked the way desktops ask.
# The install tree's MIME package and menu entry go into a private data
# folder beside the system's own MIME definitions and a stand-in
# spreadsheet program that opens CSV files, the databases are made with
# the tools the Debian package's triggers run, and then:
#   - a capture, written by the program's own writer, is a capture for
#     GLib (through xdg-mime, as GNOME, Xfce and the like ask) and for Qt
#     (as KDE asks), and opens with Ombrel by default;
#   - a plain CSV file stays text/csv and keeps its own program;
#   - the menu entry claims captures and not CSV files.
#   file_types_test.sh BUILD_DIR MIME_PROBE
set -euo pipefail

build=$1
probe=$2

capture_type=text/x-ombrel-capture
desktop_id=org.velmor.ombrel.desktop

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root/destdir" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/destdir/usr"

data="$root/data"
mkdir -p "$data/mime/packages" "$data/applications" "$root/home" "$root/config" "$root/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$data/mime/packages/"
cp "$usr"/share/mime/packages/*.xml "$data/mime/packages/" 2>/dev/null ||
  fail "the install tree has no MIME package in share/mime/packages"
cp "$usr/share/applications/$desktop_id" "$data/applications/"
cat >"$data/applications/spreadsheet.desktop" <<'EOF'
[Desktop Entry]
Type=Application
Name=Spreadsheet
Exec=true %f
MimeType=text/csv;
EOF

# Nothing of the machine's or the user's own settings may decide.
in_private() {
  env -i PATH="$PATH" HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" \
    XDG_DATA_DIRS="$data" XDG_CONFIG_HOME="$root/home/.config" XDG_CONFIG_DIRS="$root/config" \
    GIO_USE_VFS=local ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@"
}

report=$(in_private update-mime-database "$data/mime" 2>&1) || fail "update-mime-database failed: $report"
[ -z "$report" ] || fail "update-mime-database complains: $report"
report=$(in_private update-desktop-database "$data/applications" 2>&1) ||
  fail "update-desktop-database failed: $report"

"$probe" write-capture "$root/files/20250131-123456Z-14Mhz-dipole.csv" ||
  fail "the capture writer made no capture"
printf 'Name,Call\r\nAnna,DL1AB\r\n' >"$root/files/contacts.csv"
# A CSV file with the same column names, written by some other program
# (without the capture writer's byte-order mark), is a plain CSV file.
printf 'Date (UTC),Time (UTC),Raw SMH (dBm),Average (dBm)\n2025-01-31,12:34:56,-95,-95.3\n' \
  >"$root/files/export.csv"

cases=(
  "20250131-123456Z-14Mhz-dipole.csv:$capture_type"
  "contacts.csv:text/csv"
  "export.csv:text/csv"
)
for case in "${cases[@]}"; do
  file="$root/files/${case%%:*}"
  want=${case#*:}
  got=$(in_private XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$file" 2>&1) || true
  [ "$got" = "$want" ] || fail "GLib (xdg-mime) takes $(basename "$file") for '$got', not $want"
  got=$(in_private "$probe" type "$file" 2>&1) || true
  [ "$got" = "$want" ] || fail "Qt takes $(basename "$file") for '$got', not $want"
done

got=$(in_private xdg-mime query default "$capture_type" 2>&1) || true
[ "$got" = "$desktop_id" ] || fail "captures open with '$got' by default, not $desktop_id"
got=$(in_private xdg-mime query default text/csv 2>&1) || true
[ "$got" = spreadsheet.desktop ] ||
  fail "CSV files open with '$got' by default, not with their own program"

claimed=$(sed -n 's/^MimeType=//p' "$usr/share/applications/$desktop_id")
case ";$claimed" in
*";$capture_type;"*) ;;
*) fail "the menu entry does not claim $capture_type: MimeType=$claimed" ;;
esac
case ";$claimed" in
*";text/csv;"*) fail "the menu entry claims every CSV file: MimeType=$claimed" ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "file_types_test: $failures check(s) failed" >&2
  exit 1
fi
echo "file_types_test: captures are captures, CSV files stay CSV files"
