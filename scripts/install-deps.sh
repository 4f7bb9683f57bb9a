#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Huvola needs.
# Used by the README's commands and by CI, so the list lives only here.
#
#   install-deps.sh              installs what is missing; with everything
#                                present it runs no package command
#   install-deps.sh --for-tests  also keeps the GL driver at the version
#                                Debian ships now and makes the German
#                                locale (the test command)
set -euo pipefail

for_tests=0
case "${1:-}" in
  --for-tests) for_tests=1 ;;
  "") ;;
  *)
    echo "usage: install-deps.sh [--for-tests]" >&2
    exit 2
    ;;
esac

packages=(
  cmake g++ make ninja-build pkg-config ccache git lld python3 clang-format-14
  clang-14 libclang-rt-14-dev
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
  libfreeimage-dev libraw-dev liblcms2-dev libpng-dev zlib1g-dev libtiff-dev
  rapidjson-dev
  libimage-exiftool-perl perl
  libx11-dev libxcb1-dev libcairo2-dev libfreetype-dev fonts-freefont-ttf
  libxkbcommon-dev libxkbcommon-x11-dev libxcb-xkb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils x11-xkb-utils xkb-data libxcb-xtest0-dev libgl1-mesa-dri
  locales
  fonts-freefont-ttf qttranslations5-l10n
)

# Kept at the version Debian 12 ships now for the tests, as on a maintainer's
# desktop that is kept up to date: the GL driver that Qt's X11 integration
# loads. Starting the program leaves the system's packages as they are.
current=(libgl1-mesa-dri)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

updated=0
update_lists() {
  if [ "$updated" -eq 0 ]; then
    $SUDO apt-get update -qq
    updated=1
  fi
}
# For the tests, package lists older than a day are read anew where that
# needs no password (CI, a container), so that "now" is what Debian ships
# today.
if [ "$for_tests" -eq 1 ] && [ -z "$SUDO" ] &&
  ! find /var/lib/apt/lists -maxdepth 1 -name '*Release' -mmin -1440 2>/dev/null | grep -q .; then
  update_lists
fi
if [ ${#missing[@]} -gt 0 ]; then
  update_lists
fi

outdated=()
if [ "$for_tests" -eq 1 ]; then
  for p in "${current[@]}"; do
    installed=$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || true)
    candidate=$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
    if [ -n "$candidate" ] && [ "$candidate" != "(none)" ] && [ "$installed" != "$candidate" ]; then
      outdated+=("$p")
    fi
  done
fi

if [ ${#missing[@]} -gt 0 ] || [ ${#outdated[@]} -gt 0 ]; then
  update_lists
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" "${outdated[@]}"
fi

# A German locale lets the tests prove that no number is read or written
# through the process locale (decimal comma); the program needs none.
if [ "$for_tests" -eq 1 ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null || true
  fi
fi
