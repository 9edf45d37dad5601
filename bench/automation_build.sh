# Sourced by the benchmark scripts that drive the real program: builds the automation-enabled program
# (and the given extra targets) in the build folder named by the script's first argument (default
# build/bench) and exports where they are.
#   source "$(dirname "${BASH_SOURCE[0]}")/automation_build.sh" "${1:-}" [extra targets...]
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build/bench}"
shift || true
cmake -S "$top" -B "$build" -DQUILLORY_TESTS=ON -DQUILLORY_AUTOMATION=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target quillory "$@" >/dev/null
export QUILLORY_BIN="$build/src/host/quillory"
export QUILLORY_INVOKE="$build/tools/quillory-invoke"
