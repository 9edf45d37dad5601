#!/usr/bin/env bash
# The project package through the interface against the native floor, in the real program under Xvfb:
#   bench/package_bench.sh [build-folder]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/automation_build.sh" "${1:-}" package_floor
export QUILLORY_PACKAGE_FLOOR="$build/bench/package_floor"
exec xvfb-run -a -s "-screen 0 1920x1080x24" node "$top/bench/package_bench.mjs"
