#!/usr/bin/env bash
# Builds the libFuzzer targets with clang++ and runs each for a bounded time
# (seconds per target, default 20) on a copy of its seed corpus. Exits non-zero
# when a target crashes or one of its checks fails; the input that did it is
# kept under build-fuzz/artifacts/.
set -euo pipefail
usage="usage: $0 [SECONDS]
Builds the fuzz targets and runs each for SECONDS (a whole number from 1, default 20)."
seconds=20
if [ $# -gt 1 ]; then echo "$usage" >&2; exit 2; fi
if [ $# -eq 1 ]; then
  case $1 in
    -h|--help) echo "$usage"; exit 0 ;;
    *) [[ $1 =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }; seconds=$1 ;;
  esac
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

cd "$root"
CC=clang CXX=clang++ cmake -S . -B "$build" -DDRAVIK_FUZZ=ON -DDRAVIK_WINDOW=OFF \
  -DDRAVIK_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"

# Longest input worth trying: a few answers of up to 255 characters; the run's
# two values and a 200-byte file; the 4 bytes of a float.
declare -A max_len=([answer_editor]=1200 [high_score_step]=208 [number_text]=4)

failed=0
for target in answer_editor high_score_step number_text; do
  corpus=$work/corpus-$target
  cp -r "$root/fuzz/corpus/$target" "$corpus"
  log=$build/artifacts/$target.log
  echo "== fuzz $target for ${seconds}s"
  if TMPDIR=$work "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
      -max_len="${max_len[$target]}" -artifact_prefix="$build/artifacts/$target-" \
      "$corpus" >"$log" 2>&1; then
    grep -E '^Done [0-9]+ runs' "$log" || tail -n 3 "$log"
  else
    echo "fuzz target $target failed; its log ($log) ends:" >&2
    tail -n 40 "$log" >&2
    failed=1
  fi
done
exit "$failed"
