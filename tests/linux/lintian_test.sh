#!/usr/bin/env bash
# lintian on versalo-find's Debian package: no error (E:). Its whole report
# is printed, warnings and notes too. The one override the package carries
# (its program is linked statically on purpose) is in linux/.
#   lintian_test.sh DEB
set -u
deb=$1
if ! command -v lintian >/dev/null; then
  echo "lintian is missing: bash scripts/setup.sh native installs it" >&2
  exit 1
fi
# Run as root it says so on standard error; that is all it says there.
report=$(lintian --info --display-info --pedantic "$deb" 2>/dev/null)
status=$?
echo "lintian $(lintian --version | sed 's/^Lintian v//') on ${deb##*/}, status $status:"
printf '%s\n' "${report:-(nothing to report)}"
errors=$(grep -c '^E:' <<<"$report")
if ((status != 0 || errors != 0)); then
  echo "FAIL: lintian found $errors error(s), status $status"
  exit 1
fi
