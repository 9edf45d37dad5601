#!/usr/bin/env bash
# Start-up to first paint and the bridge's round trip, measured on the program and tools of a build
# folder (default build/bench), which this script builds with automation on:
#   bench/host_bench.sh [build-folder]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/automation_build.sh" "${1:-}" quillory-invoke
exec xvfb-run -a -s "-screen 0 1920x1080x24" node "$top/bench/host_bench.mjs"
