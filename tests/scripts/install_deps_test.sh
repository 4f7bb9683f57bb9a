#!/usr/bin/env bash
# Which package commands scripts/install-deps.sh runs, as the program's start
# (no option) and as the test command (--for-tests) call it. The package
# tools, sudo and the locale tools are stand-ins first in PATH that note
# their calls and answer from the case's table, so nothing here reads or
# changes the machine's packages.
#
#   install_deps_test.sh <path of install-deps.sh>

# The stand-ins' bodies are single-quoted: they expand when they run.
# shellcheck disable=SC2016
set -euo pipefail

script=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/huvola-install-deps-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
stubs="$work/bin"
log="$work/calls"
mkdir "$stubs"

# Every stand-in notes its name and arguments, one call a line.
stub() {
  local name=$1 body=$2
  printf '#!/usr/bin/env bash\nprintf "%%s\\n" "%s $*" >> "$STUB_LOG"\n%s\n' "$name" "$body" >"$stubs/$name"
  chmod +x "$stubs/$name"
}
# dpkg-query -W -f=<format> <package>: installed unless listed in
# STUB_MISSING, at version STUB_INSTALLED.
stub dpkg-query '
package=${!#}
case " $STUB_MISSING " in *" $package "*) exit 1 ;; esac
case "$*" in
  *Status*) printf "install ok installed" ;;
  *Version*) printf "%s" "$STUB_INSTALLED" ;;
esac'
stub apt-cache 'printf "%s:\n  Installed: %s\n  Candidate: %s\n" "${!#}" "$STUB_INSTALLED" "$STUB_CANDIDATE"'
stub apt-get ''
# sudo runs stand-ins only.
stub sudo 'exec "$(dirname "$0")/$1" "${@:2}"'
# locale -a: the German locale unless STUB_NO_GERMAN is set.
stub locale 'printf "C\nC.utf8\n%bPOSIX\n" "${STUB_NO_GERMAN:-de_DE.utf8\n}"'
stub locale-gen ''
# The locale list is edited as root without sudo: the stand-ins take those
# edits, and sed passes every other use on.
stub sed 'case "$*" in *locale.gen*) exit 0 ;; esac; exec /usr/bin/sed "$@"'
stub tee 'cat >/dev/null'

failures=0
# check <name> <option> <missing packages> <installed driver> <candidate driver> <expectations>...
# (STUB_NO_GERMAN set around a call: no German locale on the machine.)
# An expectation is "calls <pattern>" (some call matches the extended regular
# expression) or "no <pattern>" (none does).
check() {
  local name=$1 option=$2 missing=$3 installed=$4 candidate=$5
  shift 5
  : >"$log"
  local status=0
  STUB_LOG=$log STUB_MISSING=$missing STUB_INSTALLED=$installed STUB_CANDIDATE=$candidate \
    STUB_NO_GERMAN=${STUB_NO_GERMAN:-} \
    PATH="$stubs:$PATH" bash "$script" ${option:+"$option"} >"$work/output" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAILED: $name: install-deps.sh exited with $status:" >&2
    cat "$work/output" >&2
    failures=$((failures + 1))
    return
  fi
  while [ $# -gt 0 ]; do
    local kind=$1 pattern=$2
    shift 2
    if [ "$kind" = calls ] && ! grep -Eq "$pattern" "$log"; then
      echo "FAILED: $name: no call matches '$pattern'" >&2
    elif [ "$kind" = no ] && grep -Eq "$pattern" "$log"; then
      echo "FAILED: $name: a call matches '$pattern'" >&2
    else
      continue
    fi
    echo "  its calls:" >&2
    grep -v '^dpkg-query ' "$log" | sed 's/^/    /' >&2 || true
    failures=$((failures + 1))
  done
}

# Starting the program with every package there runs no package command,
# though a newer GL driver waits.
check "start, all present" "" "" 1.0 2.0 \
  no '^(apt-get|apt-cache|sudo|locale-gen) '
# A missing package is installed, and only that.
check "start, one missing" "" "ninja-build" 1.0 2.0 \
  calls '^apt-get update' \
  calls '^apt-get install .* ninja-build$' \
  no '^apt-cache ' \
  no '^apt-get install .*libgl1-mesa-dri'
# The test command keeps the GL driver at the version Debian ships now.
check "tests, newer driver" --for-tests "" 1.0 2.0 \
  calls '^apt-cache policy libgl1-mesa-dri$' \
  calls '^apt-get install .* libgl1-mesa-dri$'
check "tests, current driver" --for-tests "" 2.0 2.0 \
  calls '^apt-cache policy libgl1-mesa-dri$' \
  no '^apt-get install'
check "tests, one missing and a newer driver" --for-tests "ninja-build" 1.0 2.0 \
  calls '^apt-get install .* ninja-build libgl1-mesa-dri$'
# The German locale is the tests' need: made for them, not at the start.
STUB_NO_GERMAN=" " check "start, no German locale" "" "" 2.0 2.0 \
  no '^(locale-gen|sed .*locale.gen|sudo) '
STUB_NO_GERMAN=" " check "tests, no German locale" --for-tests "" 2.0 2.0 \
  calls '^sed .*locale.gen' \
  calls '^locale-gen'

if [ "$failures" -ne 0 ]; then
  echo "$failures expectations failed" >&2
  exit 1
fi
echo "install-deps.sh runs the package commands expected of it"
