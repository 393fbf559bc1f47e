#!/usr/bin/env bash
# Builds a Release build and runs the benchmark on a virtual display started
# here, then prints its table. With --short every measurement runs briefly, to
# prove that it works (CI runs it so); the script fails only when a
# measurement cannot be made, never because a figure misses its target.
set -euo pipefail
usage="usage: $0 [--short]
Builds a Release build and runs the benchmark on a virtual display of its own;
--short runs every measurement briefly."
if [ $# -gt 1 ]; then echo "$usage" >&2; exit 2; fi
bench_args=()
case "${1:-}" in
  "") ;;
  --short) bench_args=(--short) ;;
  -h|--help) echo "$usage"; exit 0 ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDRAVIK_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target dravik2_bench

# A display of our own, on the first free number.
source "$root/scripts/display.sh"

"$build/bench/dravik2_bench" "${bench_args[@]}"
