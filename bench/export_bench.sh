#!/usr/bin/env bash
# Image and report exports of a board of 2,000 cards and 2,000 arrows in the real program under Xvfb,
# each beside its floor: bench/export_bench.sh [build-folder]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build/bench}"
cmake -S "$top" -B "$build" -DQUILLORY_TESTS=ON -DQUILLORY_AUTOMATION=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillory >/dev/null
export QUILLORY_BIN="$build/src/host/quillory"
exec xvfb-run -a -s "-screen 0 1920x1080x24" node "$top/bench/export_bench.mjs"
