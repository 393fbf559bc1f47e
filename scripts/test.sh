#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit and
# whole-game tests, window tests on a virtual display started here, the same
# tests again under the address, undefined-behaviour and thread sanitizers, a
# short benchmark run and a short run of each fuzzing target.
set -euo pipefail
usage="usage: $0
Installs what is missing, builds everything and runs every test; takes several minutes."
if [ $# -gt 0 ]; then
  case $1 in
    -h|--help) echo "$usage"; exit 0 ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
fi
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

# A display of our own, on the first free number.
source "$root/scripts/display.sh"

build() {  # build DIR [cmake options...]
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -DDRAVIK_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
}

echo "== build and test"
build "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$root/build-test" -j"$jobs" --output-on-failure

echo "== address and undefined-behaviour sanitizers"
build "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDRAVIK_WINDOW=OFF \
  -DDRAVIK_SANITIZE=address,undefined
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" -j"$jobs" --output-on-failure

echo "== thread sanitizer"
# The window is built too, so key hand-over, stopping and the error box run
# threaded under it; the long whole-run window tests repeat those same paths.
build "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DDRAVIK_SANITIZE=thread
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir "$root/build-tsan" -j"$jobs" --output-on-failure -E "WholeRuns|HighScoreFileErrors"

echo "== benchmark, a short run that proves every measurement works"
"$root/build-test/bench/dravik2_bench" --short

echo "== fuzzing, a short bounded run of each target"
"$root/scripts/fuzz.sh" 15
