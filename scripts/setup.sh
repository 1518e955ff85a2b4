#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs to build, test and run,
# skipping those already present. Runs apt-get directly as root, through sudo
# otherwise; without either, prints the apt-get command to run as root and fails.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libspdlog-dev libfmt-dev libsimdjson-dev libcli11-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libvorbis-dev
  libcurl4-openssl-dev libzip-dev
  libnotify-dev dbus-daemon
  xvfb xauth
  xdotool
  clang-14 libclang-rt-14-dev
  graphviz
  python3-pil python3-numpy
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  # Neither root nor sudo: nothing here can install, so say what to run.
  {
    echo "Missing packages: ${missing[*]}"
    echo "sudo is not available; as root, run:"
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    echo "then run this command again."
  } >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
