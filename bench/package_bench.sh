#!/usr/bin/env bash
# The project package through the interface against the native export, in the real program under Xvfb:
#   bench/package_bench.sh [build-folder]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build/bench}"
cmake -S "$top" -B "$build" -DQUILLORY_TESTS=ON -DQUILLORY_AUTOMATION=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillory quillory-invoke >/dev/null
export QUILLORY_BIN="$build/src/host/quillory"
export QUILLORY_INVOKE="$build/tools/quillory-invoke"
exec xvfb-run -a -s "-screen 0 1920x1080x24" node "$top/bench/package_bench.mjs"
