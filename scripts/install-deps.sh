#!/usr/bin/env bash
# Installs the Debian packages Kelvara needs to build, run and test. Safe to run repeatedly.
# With --fuzz: also clang, libFuzzer's runtime and the symbolizer, for scripts/fuzz.sh.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang-format mold
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6svg6 libxcb1-dev libxcb-shape0-dev
  libxcb-xfixes0-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev
  libbenchmark-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool xcompmgr imagemagick libxml2-utils
  weston qt6-wayland openbox xfwm4 xfconf wmctrl mutter
  desktop-file-utils shared-mime-info
  dbus-x11 fonts-dejavu-core fonts-dejavu-extra
  libmpg123-dev libpulse-dev pulseaudio pulseaudio-utils
)
case "${1:-}" in
  "") ;;
  --fuzz) packages+=(clang libclang-rt-14-dev llvm) ;;
  *) echo "usage: $0 [--fuzz]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
