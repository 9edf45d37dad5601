#!/usr/bin/env bash
# The board search and the analysis overlays against their floors (see bench/search_bench.ts), bundled
# with the interface's own bundler into a build folder (default build/bench) and run under Node:
#   bench/search_bench.sh [build-folder]
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$top/build/bench}"
out="$build/search-bench"
mkdir -p "$out"
cd "$top/ui"
# Bare imports of an evaluated script resolve from the working folder: the interface's packages.
node --input-type=module -e '
import { build } from "vite";
const [entry, outDir] = process.argv.slice(1);
await build({
  configFile: false,
  logLevel: "warn",
  build: {
    ssr: entry,
    outDir,
    emptyOutDir: false,
    minify: false,
    rollupOptions: { output: { entryFileNames: "search_bench.mjs" } },
  },
});
' "$top/bench/search_bench.ts" "$out"
exec node "$out/search_bench.mjs"
