#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under the prefix /usr and
# checks the tree as a package would ship it: exactly the expected files, the
# launchers as relative links into the program folder, a clean menu entry,
# the icon and valid AppStream metadata. Then starts a probe program through
# a launcher link, as a user who can and one who cannot write the program
# folder, and checks where it finds itself and where captures would go.
#   install_test.sh BUILD_DIR PROBE VERSION
set -euo pipefail

build=$1
probe=$2
version=$3

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

root=$(mktemp -d)
trap 'chmod -R u+w "$root" 2>/dev/null; rm -rf "$root"' EXIT
chmod 755 "$root"
DESTDIR="$root/destdir" cmake --install "$build" --prefix /usr >/dev/null

usr="$root/destdir/usr"
program="$usr/lib/ombrel"
app_id=org.velmor.ombrel

# Exactly these entries, nothing more: a stray install rule shows up here.
expected=$(
  {
    printf '%s\n' bin/tarnwick bin/ombrel-k4sim lib/ombrel/Tarnwick lib/ombrel/k4sim \
      "share/applications/$app_id.desktop" \
      share/icons/hicolor/scalable/apps/ombrel.svg \
      "share/metainfo/$app_id.metainfo.xml" \
      "share/mime/packages/$app_id.xml" \
      share/doc/ombrel/copyright share/doc/ombrel/changelog.gz \
      share/man/man1/tarnwick.1.gz share/man/man1/ombrel-k4sim.1.gz
    while IFS= read -r name; do
      [ -n "$name" ] && printf 'lib/ombrel/%s\n' "$name"
    done <"$build/packaging/program-files.txt"
  } | LC_ALL=C sort
)
actual=$(cd "$usr" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if [ "$expected" != "$actual" ]; then
  fail "installed files differ from the expected tree:"
  diff <(echo "$expected") <(echo "$actual") >&2 || true
fi

# Documents that the build lays beside the executable must be installed
# beside it too (OMBREL_PROGRAM_FILES in cmake/OmbrelInstall.cmake).
for doc in "$build"/bin/*.rtf; do
  [ -e "$doc" ] || continue
  [ -f "$program/$(basename "$doc")" ] ||
    fail "$(basename "$doc") lies beside the built executable but is not installed beside it"
done

for exe in Tarnwick k4sim; do
  if ! [ -f "$program/$exe" ] || [ -L "$program/$exe" ] || ! [ -x "$program/$exe" ]; then
    fail "$program/$exe is not an executable file"
  fi
done

for pair in tarnwick:Tarnwick ombrel-k4sim:k4sim; do
  link="$usr/bin/${pair%%:*}"
  target="$program/${pair##*:}"
  if [ ! -L "$link" ]; then
    fail "$link is not a symbolic link"
    continue
  fi
  case "$(readlink "$link")" in
  /*) fail "$link points to an absolute path: $(readlink "$link")" ;;
  esac
  [ "$(readlink -e "$link")" = "$(readlink -e "$target")" ] ||
    fail "$link resolves to '$(readlink -e "$link" || true)', not $target"
done

# Each launcher's usage names it as the user typed it, and both answer
# --help (and the program --version) without any display.
for pair in "tarnwick:Usage: tarnwick [options] [capture.csv ...]" \
  "ombrel-k4sim:Usage: ombrel-k4sim [options]"; do
  name=${pair%%:*}
  got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/$name" --help 2>&1 | head -n 1) ||
    true
  [ "$got" = "${pair#*:}" ] || fail "$name --help begins '$got', not '${pair#*:}'"
done
got=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/tarnwick" --version 2>&1) || true
[ "$got" = "Ombrel, version $version, by Velmor" ] || fail "tarnwick --version says '$got'"

desktop="$usr/share/applications/$app_id.desktop"
if [ -f "$desktop" ]; then
  report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
  [ -z "$report" ] || fail "desktop-file-validate is not clean: $report"
  # StartupWMClass is the class the window carries on X11 (the executable's
  # name, capitalised), so that a desktop shows its windows under this entry
  # and its icon rather than as an unknown program.
  for line in "Name=Ombrel" "Exec=tarnwick %f" "Icon=ombrel" "MimeType=text/x-ombrel-capture;" \
    "StartupWMClass=Tarnwick"; do
    grep -qxF "$line" "$desktop" || fail "$desktop lacks the line '$line'"
  done
  grep -qE '^Categories=(.*;)?HamRadio;' "$desktop" || fail "$desktop is not in HamRadio"
fi

icon="$usr/share/icons/hicolor/scalable/apps/ombrel.svg"
grep -qs '<svg xmlns="http://www.w3.org/2000/svg"' "$icon" || fail "$icon is not an SVG image"

metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
if [ -f "$metainfo" ]; then
  report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
    fail "appstreamcli validate failed: $report"
  report=$(appstreamcli validate-tree --no-net --pedantic "$usr" 2>&1) ||
    fail "appstreamcli validate-tree failed: $report"
  grep -qF "<release version=\"$version\"" "$metainfo" ||
    fail "$metainfo does not name the release $version"
fi

# The Debian documents: the changelog names this release, the copyright
# file carries the agreement's text whole and plain, and each launcher has
# its manual page.
doc="$usr/share/doc/ombrel"
if [ -f "$doc/changelog.gz" ]; then
  got=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1) || true
  [ "$got" = "$version" ] || fail "the changelog's latest release is '$got', not $version"
fi
if [ -f "$doc/copyright" ]; then
  grep -qxF 'License: Ombrel-EULA' "$doc/copyright" || fail "$doc/copyright names no licence"
  for words in ' OMBREL S-METER LOGGER' ' 12. ENTIRE AGREEMENT' ' PROGRAM WILL CLOSE.'; do
    grep -qxF -- "$words" "$doc/copyright" || fail "$doc/copyright lacks the agreement's '$words'"
  done
  ! grep -q '[\\{}]' "$doc/copyright" || fail "$doc/copyright holds RTF code"
  ! grep -qE '^.{80}' "$doc/copyright" || fail "$doc/copyright has lines of 80 columns or more"
fi
for page in tarnwick ombrel-k4sim; do
  man="$usr/share/man/man1/$page.1.gz"
  [ -f "$man" ] || continue
  report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null) ||
    fail "man cannot show $page.1"
  [ -z "$report" ] || fail "man warns about $page.1: $report"
  zcat "$man" | grep -q "^\.TH .* 1 .*Ombrel $version" || fail "$page.1 does not name release $version"
done

# The probe stands where the program stands and is started the way the menu
# starts it: through bin/, here behind one more link, as a user's own
# shortcut would be.
cp "$probe" "$program/install_probe"
ln -s ../lib/ombrel/install_probe "$usr/bin/install-probe"
mkdir "$root/shortcuts"
ln -s "$usr/bin/install-probe" "$root/shortcuts/probe"

expect_probe() { # expect_probe CAPTURE_FOLDER [COMMAND PREFIX...]
  local want_captures=$1 output
  shift
  output=$(env -i PATH="$PATH" HOME="$root/home" XDG_CONFIG_HOME="$root/home/.config" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$@" "$root/shortcuts/probe") || fail "the probe failed: $output"
  grep -qxF "ExecutableFolder=$program" <<<"$output" ||
    fail "through the links the program folder is not $program: $output"
  grep -qxF "CaptureFolder=$want_captures" <<<"$output" ||
    fail "captures would not go to $want_captures: $output"
}

if [ "$(id -u)" -eq 0 ]; then
  # Root may write the program folder: captures stay beside the executable.
  expect_probe "$program"
  # An ordinary user may not: captures go to the documents folder.
  expect_probe "$root/home/Documents/Ombrel" setpriv --reuid=nobody --regid=nogroup --clear-groups
else
  expect_probe "$program"
  chmod a-w "$program"
  expect_probe "$root/home/Documents/Ombrel"
  chmod u+w "$program"
fi

if [ "$failures" -ne 0 ]; then
  echo "install_test: $failures check(s) failed" >&2
  exit 1
fi
echo "install_test: the install tree is as expected"
