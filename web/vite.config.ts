import { defineConfig } from "vitest/config";

// The built files are embedded into the executable, which serves them from
// app://localhost/. One bundle and one stylesheet; page-side interfaces and
// heavy modules that only some views need are split out by dynamic import().
export default defineConfig({
  root: __dirname,
  base: "/",
  publicDir: "public",
  esbuild: { jsx: "automatic" },
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    assetsDir: "assets",
    modulePreload: { polyfill: false },
    cssCodeSplit: false,
    sourcemap: false,
    target: "es2022",
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      // The libraries' "use client" markers mean nothing in a single-page bundle.
      onwarn(warning, warn) {
        if (warning.code !== "MODULE_LEVEL_DIRECTIVE") warn(warning);
      },
      output: {
        assetFileNames: (asset) =>
          asset.names?.some((name) => name.endsWith(".css")) ? "assets/index-[hash][extname]" : "assets/[name]-[hash][extname]",
      },
    },
  },
  // The case graph lays out in a module worker, loaded from the same origin as the page.
  worker: { format: "es" },
  server: { port: 1460, strictPort: true },
  test: {
    environment: "happy-dom",
    setupFiles: ["./vitest.setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "tests/pages/**"],
    reporters: ["default"],
    // Several suites may run side by side on one machine; each worker holds a DOM.
    maxWorkers: 4,
    // Under that load a test may wait its full five seconds for a page before it fails.
    testTimeout: 30_000,
  },
});
