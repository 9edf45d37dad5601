#!/usr/bin/env bash
# Image and report exports of boards of 2,000 and 5,000 cards and of a board too wide for one image,
# in the real program under Xvfb, each beside its floor: bench/export_bench.sh [build-folder]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/automation_build.sh" "${1:-}" png_floor
export QUILLORY_PNG_FLOOR="$build/bench/png_floor"
exec xvfb-run -a -s "-screen 0 1920x1080x24" node "$top/bench/export_bench.mjs"
