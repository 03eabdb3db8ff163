#!/usr/bin/env bash
# Times the shelf's heaviest actions through the real engines, each in a
# process of its own under /usr/bin/time for its peak resident memory:
# "resize.1600" over 100 photos of 4000 × 3000, "pdf.split" of a 200-page
# PDF, "video.compress" of a 10 s 1080p clip. The inputs are made once and
# kept in $TMPDIR/korvid-shelf-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVID_BENCH=ON -DKORVID_TESTS=OFF >/dev/null
cmake --build "$build" --target ShelfEngineBench >/dev/null
bench="$build/bin/ShelfEngineBench"
data="${TMPDIR:-/tmp}/korvid-shelf-bench"

"$bench" prepare "$data"
for mode in resize split compress; do
  /usr/bin/time -f "$mode: peak RSS %M KB, wall %e s" "$bench" "$mode" "$data"
done
