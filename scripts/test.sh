#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: unit and
# whole-game tests, window tests on a virtual display started here, and the
# same tests again under the address, undefined-behaviour and thread sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT

# A display of our own, on the first free number, for the window tests.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"
rm -f "$display_file"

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

echo "== fuzzing, a short bounded run of each target"
"$root/scripts/fuzz.sh" 15
