#!/usr/bin/env bash
# Builds the Debian package of this build with CPack, as scripts/package
# does, and has lintian check it: no error and no warning may remain (its
# informational tags are no faults). Skipped (77) where lintian is not
# installed.
#   package_test.sh BUILD_DIR
set -euo pipefail

build=$1

if ! command -v lintian >/dev/null; then
  echo "package_test: lintian is not installed (scripts/install-deps installs it): skipped"
  exit 77
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  {
    cat "$out/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    exit 1
  }
deb=$(ls "$out"/ombrel_*.deb)

# Root is warned about by lintian itself; that line is no finding.
if ! report=$(lintian --fail-on error,warning --tag-display-limit 0 "$deb" 2>&1); then
  echo "FAIL: lintian finds errors or warnings in $(basename "$deb"):" >&2
  grep -v 'running with root privileges' <<<"$report" >&2
  exit 1
fi
grep -v 'running with root privileges' <<<"$report" || true
echo "package_test: lintian finds no error and no warning in $(basename "$deb")"
