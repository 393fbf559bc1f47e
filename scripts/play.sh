#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts the game.
set -euo pipefail
usage="usage: $0
Installs what is missing, builds a Release build and starts the game."
if [ $# -gt 0 ]; then
  case $1 in
    -h|--help) echo "$usage"; exit 0 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
fi
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DDRAVIK_TESTS=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target dravik2
exec "$root/build/app/dravik2"
