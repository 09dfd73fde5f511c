// The firm-drive text handed to the assistant with one question.

import { beforeEach, describe, expect, it, vi } from "vitest";

const drive = vi.hoisted(() => ({
  text: { text: "", truncated: false },
  item: { id: "ev1", location: "FIRM_DRIVE", path: "Evidence/brief.pdf" } as Record<string, unknown>,
}));

vi.mock("../../bridge", async (actual) => ({
  ...(await actual<typeof import("../../bridge")>()),
  liveClient: { evidenceItem: async () => drive.item },
}));
vi.mock("../../model", async (actual) => ({ ...(await actual<typeof import("../../model")>()), read: (_: unknown, value: unknown) => value }));
vi.mock("../../workspace/caseFolder", async (actual) => ({
  ...(await actual<typeof import("../../workspace/caseFolder")>()),
  getFilesSettings: async () => ({ aiOnLocalFiles: true }),
  driveFingerprint: async () => "ab".repeat(32),
  readDriveText: async () => drive.text,
}));

const { askAiLocalContext } = await import("./localContext");

describe("the local context of a question", () => {
  beforeEach(() => {
    drive.item = { id: "ev1", location: "FIRM_DRIVE", path: "Evidence/brief.pdf" };
  });

  it.each([
    ["a whole text as it is", { text: "The brief.", truncated: false }, "The brief."],
    ["a text cut at the limit after saying so", { text: "The first part", truncated: true }, "Only the first 400,000 bytes of this file's text were read\n\nThe first part"],
  ])("hands on %s", async (_, read, sent) => {
    drive.text = read;
    expect(await askAiLocalContext("m1", { evidenceId: "ev1" } as never)).toEqual({
      entries: [{ evidenceId: "ev1", sha256: "ab".repeat(32), text: sent }],
      blocked: false,
    });
  });

  it("hands on nothing for a file without text", async () => {
    drive.text = { text: "", truncated: false };
    expect(await askAiLocalContext("m1", { evidenceId: "ev1" } as never)).toEqual({ entries: [], blocked: false });
  });
});
