import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { toastStore } from "../../shell";
import { exportDisclosure } from "./disclosureExport";

const draft = { rule: "Rule 26(a)(1)", draft: { people: [], documents: [], damages: [], insurance: [] } };

describe("exportDisclosure", () => {
  let shell: FakeBridge;
  beforeEach(() => toastStore.set([]));
  afterEach(() => shell.uninstall());
  const toasts = () => toastStore.get().map((toast) => [toast.text, toast.tone]);

  it("saves a fresh read as <stem>.csv and names it", async () => {
    shell = installFakeBridge({ commands: { api_request: draft, save_text_file: null }, ops: { "dialog.save": "/tmp/out.csv" } });
    await exportDisclosure("m", "draft");
    expect(shell.operations("dialog.save")[0]).toMatchObject({ defaultPath: "Initial disclosures.csv" });
    expect(String(shell.invocations("save_text_file")[0].text).split("\n")[1]).toBe("Rule 26(a)(1) · draft");
    expect(toasts()).toEqual([["Exported Initial disclosures", "info"]]);
  });

  it("is silent when the dialog is cancelled", async () => {
    shell = installFakeBridge({ commands: { api_request: draft, save_text_file: null }, ops: { "dialog.save": null } });
    await exportDisclosure("m", "draft");
    expect(shell.invocations("save_text_file")).toEqual([]);
    expect(toasts()).toEqual([]);
  });

  it.each([
    ["the read", { api_request: rejectWith({ status: 500, code: "http", message: "The server answered 500." }), save_text_file: null }],
    ["the write", { api_request: draft, save_text_file: rejectWith({ status: 0, code: "io", message: "Disk full." }) }],
  ])("words a failure of %s in one sentence", async (_, commands) => {
    shell = installFakeBridge({ commands, ops: { "dialog.save": "/tmp/out.csv" } });
    await exportDisclosure("m", "draft");
    expect(toasts()).toEqual([["Couldn’t export the disclosures.", "error"]]);
  });
});
