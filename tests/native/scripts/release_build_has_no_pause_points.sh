#!/usr/bin/env bash
# The pause points (src/app/testing/pause_point.hpp) belong to test builds only. A tree configured as
# the release preset compiles them without QUILLORY_FAILPOINTS, to an object that never reads the
# variable that names a step; the test build's app library, given as $1, does read it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
test_library="$1"
variable=QUILLORY_PAUSE_AT
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Each listing is kept in a file: grep -q ending early would break the pipe and fail the pipeline.
strings "$test_library" >"$work/test-strings"
grep -qx "$variable" "$work/test-strings" || fail "the test build's app library does not read $variable"

cmake -S "$top" -B "$work/release" --preset release >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
make -s -C "$work/release/src/app" testing/pause_point.cpp.o >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; exit 1; }
object="$work/release/src/app/CMakeFiles/quillory_app.dir/testing/pause_point.cpp.o"
[ -f "$object" ] || fail "no release object at $object"
grep -q "QUILLORY_FAILPOINTS" "$work/release/compile_commands.json" &&
  fail "the release build compiles with QUILLORY_FAILPOINTS"
strings "$object" >"$work/release-strings"
nm --defined-only "$object" >"$work/release-symbols"
grep -q "$variable" "$work/release-strings" && fail "the release build's pause points read $variable"
grep -q pause_point "$work/release-symbols" && fail "the release build defines a pause point"

[ "$failures" -eq 0 ] || exit 1
echo "release build: no pause points"
