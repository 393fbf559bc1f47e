#!/usr/bin/env bash
# Builds a Release build and runs the benchmark on a virtual display started
# here, then prints its table. With --short every measurement runs briefly, to
# prove that it works (CI runs it so); the script fails only when a
# measurement cannot be made, never because a figure misses its target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench_args=()
case "${1:-}" in
  "") ;;
  --short) bench_args=(--short) ;;
  *) echo "usage: $0 [--short]" >&2; exit 2 ;;
esac
"$root/scripts/install-deps.sh"

build="$root/build-bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDRAVIK_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target dravik2_bench

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

# A display of our own, on the first free number, with nothing else on it.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
rm -f "$display_file"

"$build/bench/dravik2_bench" "${bench_args[@]}"
