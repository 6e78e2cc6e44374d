#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# As root it runs apt-get; otherwise it prints the command to run.
set -euo pipefail
packages=(build-essential python3 cmake ninja-build ccache pkg-config lld
          libgtest-dev libgmock-dev libbenchmark-dev
          libasio-dev libudev-dev qt6-base-dev qt6-svg-dev qt6-multimedia-dev
          libxlsxwriter-dev qt6-translations-l10n xvfb xauth fonts-dejavu-core
          clang libclang-rt-14-dev libxcb1-dev evilwm xdotool)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run: sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
