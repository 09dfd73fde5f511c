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

describe("the editor window's Word export", () => {
  it("is filled with the local writer once the composer registers", async () => {
    await import("../registry");
    const { composerWindowSlots } = await import("../window/slots");
    const { readCourtFormat } = await import("../formats");
    const bytes = await composerWindowSlots().exportDocxLocally!({ content: doc(paragraph("Text.")), format: readCourtFormat({}), caseData: {}, title: "T", exhibits: {} });
    expect(String.fromCharCode(bytes[0], bytes[1])).toBe("PK");
  });
});
