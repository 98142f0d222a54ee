#!/usr/bin/env bash
# Installs the Debian packages Zarvel needs to build, test, benchmark and fuzz.
# This file is the one list of them. Idempotent: when everything is present it
# installs nothing and does not touch the package index.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache clang libclang-rt-14-dev pkg-config
  # libraries
  qt6-base-dev libgl-dev libpugixml-dev libexpat1-dev libxml2-dev
  liblua5.4-dev libzint-dev libqpdf-dev libgif-dev libtiff-dev libxlsxwriter-dev libgsf-1-dev
  libzip-dev zipcmp zipmerge ziptool
  # fonts metric-compatible with the ones templates name, and the fontconfig that maps them
  fontconfig fonts-liberation2 fonts-wine fonts-dejavu-core
  # tests, benchmarks and the measuring tools the README quotes
  libgtest-dev libgmock-dev libbenchmark-dev valgrind python3
  # independent readers of what the exports write, and real windows under a virtual display
  qpdf poppler-utils imagemagick python3-pil python3-openpyxl python3-xlrd python3-dbfread python3-odf
  xvfb xauth xdotool x11-utils
  libreoffice-calc-nogui libreoffice-writer-nogui
  # a decimal-comma locale for the number-format tests
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ru_RU.UTF-8 for tests that run under a decimal-comma locale.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  echo "setup: generating ru_RU.UTF-8"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  "${sudo_cmd[@]}" locale-gen >/dev/null
fi
