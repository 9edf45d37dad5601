#!/usr/bin/env bash
# Start-up to first paint and the bridge's round trip, from the program and tools of a build folder
# (default build/test): bench/host_bench.sh [build-folder]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build/test}"
export QUILLORY_BIN="$build/src/host/quillory"
export QUILLORY_INVOKE="$build/tools/quillory-invoke"
exec xvfb-run -a -s "-screen 0 1920x1080x24" node "$top/bench/host_bench.mjs"
