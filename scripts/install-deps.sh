#!/usr/bin/env bash
# Installs from Debian's packages whatever building, playing and testing need.
# Quick when everything is already there; works as root or through sudo.
set -euo pipefail

packages=(
  g++ cmake make pkg-config gzip
  libsdl2-dev libx11-dev libxext-dev  # the window: SDL, and Xlib with shared-memory images
  console-setup-linux   # the 8x16 console font embedded at build time
  googletest libgtest-dev
  xvfb libxtst-dev      # window tests: a virtual display, XTest keys
  clang libclang-rt-14-dev      # fuzzing and sanitizers
  xterm                         # the benchmark's peer, measured beside the game
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y "${missing[@]}"
