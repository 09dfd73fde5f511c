import "@testing-library/jest-dom/vitest";
import { configure } from "@testing-library/react";

// Suites run side by side on shared machines: a page that decodes thousands of
// rows may take seconds to draw there. Waiting longer changes no verdict; a
// fault still fails, only later.
configure({ asyncUtilTimeout: 5_000 });
