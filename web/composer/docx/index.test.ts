import { afterEach, describe, expect, it, vi } from "vitest";
import { doc, paragraph } from "./testing";

afterEach(() => {
  vi.doUnmock("./composerToDocx");
  vi.resetModules();
});

describe("exportDocxLocally", () => {
  it("loads the writer and answers the file's bytes", async () => {
    const { exportDocxLocally } = await import("./index");
    const bytes = await exportDocxLocally(doc(paragraph("Text.")), { format: {}, caseData: {}, title: "T" });
    expect(String.fromCharCode(bytes[0], bytes[1])).toBe("PK");
  });

  it("rejects with a clear message when the writer's chunk does not load", async () => {
    vi.doMock("./composerToDocx", () => {
      throw new Error("Failed to fetch dynamically imported module");
    });
    const { exportDocxLocally } = await import("./index");
    await expect(exportDocxLocally(doc(), { format: {}, caseData: {}, title: "T" })).rejects.toThrow("The Word writer could not be loaded.");
  });
});
