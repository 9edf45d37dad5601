import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: "/",
  resolve: {
    alias: {
      // The PDF report's Unicode font, taken from the system's fonts when the interface is built.
      "@system-fonts": "/usr/share/fonts/truetype/dejavu",
    },
  },
  // The report's worker loads the PDF writer as a chunk of its own.
  worker: { format: "es" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The files are compiled into the program; no source maps.
    sourcemap: false,
    // The bundle is compiled into the program and served from memory, so one large chunk costs nothing.
    chunkSizeWarningLimit: 2048,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    setupFiles: ["src/testing/setup.ts"],
    // The slowest files render the whole root many times; on a loaded machine they take several
    // times their quiet duration. Waits inside the tests stay well below this.
    testTimeout: 60_000,
  },
});
