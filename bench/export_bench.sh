#!/usr/bin/env bash
# Image and report exports of a board of 2,000 cards and 2,000 arrows in the real program under Xvfb,
# each beside its floor: bench/export_bench.sh [build-folder]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/automation_build.sh" "${1:-}"
exec xvfb-run -a -s "-screen 0 1920x1080x24" node "$top/bench/export_bench.mjs"
