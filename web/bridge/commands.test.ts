import { afterEach, beforeEach, describe, expect, it } from "vitest";
import {
  chooseFiles,
  fetchFileUrl,
  openCase,
  openItem,
  openNewCaseWindow,
  openPreferences,
  openWebPage,
  printWindow,
  saveBytesFile,
  saveServerFile,
  saveTextFile,
  showCases,
} from "./commands";
import { installFakeBridge, rejectWith, type FakeBridge } from "./testing";

let shell: FakeBridge;
beforeEach(() => {
  shell = installFakeBridge({
    commands: { api_save_file: null, save_text_file: null, save_bytes_file: null },
  });
});
afterEach(() => shell.uninstall());

describe("window commands", () => {
  it.each([
    ["openCase", () => openCase({ id: "m1", name: "Acme v. Doe" }), "open_case", { matterId: "m1", title: "Acme v. Doe" }],
    ["openItem", () => openItem("m1", "fact", "f1", "Fact 1"), "open_item", { matterId: "m1", kind: "fact", id: "f1", title: "Fact 1" }],
    ["showCases", () => showCases(), "show_cases", {}],
    ["openNewCaseWindow", () => openNewCaseWindow(), "open_new_case", {}],
    ["openPreferences without arguments", () => openPreferences(), "open_prefs", { pane: null, matterId: null }],
    ["openPreferences on a pane and case", () => openPreferences("files", "m1"), "open_prefs", { pane: "files", matterId: "m1" }],
    ["openWebPage", () => openWebPage("/security"), "open_web", { path: "/security" }],
    ["printWindow", () => printWindow(), "print_window", {}],
  ])("%s", async (_name, call, command, args) => {
    shell.answer(command, null);
    await call();
    expect(shell.invocations(command)).toEqual([args]);
  });

  it("printWindow passes the command's failure on", async () => {
    shell.answer("print_window", rejectWith("printing failed"));
    await expect(printWindow()).rejects.toEqual("printing failed");
  });
});

describe("files and dialogs", () => {
  it("fetchFileUrl turns the downloaded file's path into an asset URL", async () => {
    shell.answer("api_fetch_file", "/tmp/quorva-jyx-7/a b.pdf");
    await expect(fetchFileUrl("/api/v1/matters/m1/evidence/e1/file")).resolves.toBe("asset://localhost/%2Ftmp%2Fquorva-jyx-7%2Fa%20b.pdf");
    expect(shell.invocations("api_fetch_file")).toEqual([{ path: "/api/v1/matters/m1/evidence/e1/file" }]);
  });

  it.each([
    ["saveServerFile", () => saveServerFile("/api/v1/x/export", "Export.zip"), "api_save_file"],
    ["saveTextFile", () => saveTextFile("a,b\n", "Log.csv", "csv"), "save_text_file"],
    ["saveBytesFile", () => saveBytesFile(new Uint8Array([1]), "Brief.docx", "docx"), "save_bytes_file"],
  ])("%s: a cancelled dialog resolves with null and writes nothing", async (_name, save, command) => {
    shell.answerOp("dialog.save", null);
    await expect(save()).resolves.toBeNull();
    expect(shell.invocations(command)).toEqual([]);
  });

  it("saveServerFile asks with the suggested name and no filter, then downloads there", async () => {
    shell.answerOp("dialog.save", "/home/u/Export.zip");
    await expect(saveServerFile("/api/v1/x/export", "Export.zip")).resolves.toBe("/home/u/Export.zip");
    expect(shell.operations("dialog.save")).toEqual([{ defaultPath: "Export.zip" }]);
    expect(shell.invocations("api_save_file")).toEqual([{ path: "/api/v1/x/export", dest: "/home/u/Export.zip" }]);
  });

  it("saveTextFile offers one filter named by the extension", async () => {
    shell.answerOp("dialog.save", "/home/u/Log.csv");
    await expect(saveTextFile("a,b\n", "Log.csv", "csv")).resolves.toBe("/home/u/Log.csv");
    expect(shell.operations("dialog.save")).toEqual([{ defaultPath: "Log.csv", filters: [{ name: "CSV", extensions: ["csv"] }] }]);
    expect(shell.invocations("save_text_file")).toEqual([{ dest: "/home/u/Log.csv", text: "a,b\n" }]);
  });

  it("saveBytesFile sends the bytes as numbers, an empty file included", async () => {
    shell.answerOp("dialog.save", "/home/u/Brief.docx");
    await saveBytesFile(new Uint8Array([0, 127, 255]), "Brief.docx", "docx");
    await saveBytesFile(new Uint8Array([]), "Empty.docx", "docx");
    expect(shell.invocations("save_bytes_file")).toEqual([
      { dest: "/home/u/Brief.docx", bytes: [0, 127, 255] },
      { dest: "/home/u/Brief.docx", bytes: [] },
    ]);
    expect(shell.operations("dialog.save")).toHaveLength(2);
  });

  it("a failed write rejects with the error value", async () => {
    const notChosen = { status: 0, code: "not_chosen", message: "Choose that file or folder again: only what you pick or drop can be used." };
    shell.answerOp("dialog.save", "/home/u/Log.csv");
    shell.answer("save_text_file", rejectWith(notChosen));
    await expect(saveTextFile("x", "Log.csv", "csv")).rejects.toEqual(notChosen);
  });

  it.each([
    ["several paths", ["/a", "/b"], ["/a", "/b"]],
    ["a single path, wrapped", "/a", ["/a"]],
    ["a cancelled dialog", null, []],
  ])("chooseFiles with %s", async (_name, answer, expected) => {
    shell.answerOp("dialog.open", answer);
    await expect(chooseFiles()).resolves.toEqual(expected);
    expect(shell.operations("dialog.open")).toEqual([{ multiple: true, directory: false }]);
  });
});
