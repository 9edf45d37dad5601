#!/usr/bin/env bash
# Frame rates of the board during a scripted pan and zoom, at the stored view and with the whole board
# in view, and the time from a project switch to the first complete frame, on boards of 5,000 and 2,000
# cards in the real program under Xvfb; once on every core and once pinned to two cores:
#   bench/board_bench.sh [build-folder]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/automation_build.sh" "${1:-}"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" node "$top/bench/board_bench.mjs" || status=1
# Many laptops have two cores: the program, its web processes and the X server share cores 0 and 1.
BENCH_SUFFIX=_2cores BENCH_MIN_FPS=30 BENCH_MAX_P90_MS=50 \
  taskset -c 0,1 xvfb-run -a -s "-screen 0 1920x1080x24" node "$top/bench/board_bench.mjs" || status=1
exit "$status"
