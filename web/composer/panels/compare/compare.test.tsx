import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { VersionRecord } from "../../calls";
import { paragraph } from "../../editor/testing";
import { installComposerShell, type ComposerShell, type ServiceCall } from "../../testing";
import { documentId, matterId, mountPanel } from "../testing";
import { ComparePanel } from "./ComparePanel";

const comparePath = `/api/v1/matters/${matterId}/composer/${documentId}/compare`;
const versions: VersionRecord[] = [
  { id: "v2", label: "Sent to Jordan", createdAt: "2026-03-01T17:00:00Z", createdBy: "Dana Okafor" },
  { id: "v1", label: null, createdAt: "2026-02-27T10:00:00Z", createdBy: "Dana Okafor" },
];
const listing = (items: VersionRecord[]) => ({ items, nextCursor: null, total: items.length });
const content = [paragraph("Harrow moves for judgment.", { blockId: "b1" }), paragraph("Calder failed the test.", { blockId: "b2" })];

const emptySummary = { changed: 0, added: 0, removed: 0, numberedBefore: 2, numberedAfter: 2, citationsAdded: [], citationsRemoved: [], figuresAdded: [], figuresRemoved: [] };
const sameBlock = { blockId: "b1", change: "same", label: "¶ 1", pieces: [{ kind: "same", text: "Harrow moves for judgment." }] };

let shell: ComposerShell;
let reply: (call: ServiceCall) => unknown;

beforeEach(() => {
  reply = () => ({ from: "Sent to Jordan", to: "Current draft", diff: [sameBlock], summary: emptySummary });
  shell = installComposerShell((call) => reply(call), { matterId, folder: false });
});
afterEach(cleanup);

const select = (name: string) => screen.getByLabelText(name) as HTMLSelectElement;
const compareButton = () => screen.getByRole("button", { name: "Compare" }) as HTMLButtonElement;
const asked = () => shell.requests.filter((call) => call.path.startsWith(comparePath)).map((call) => call.path.slice(comparePath.length));

function mount(host: Parameters<typeof mountPanel>[1]["host"] = {}) {
  return mountPanel(ComparePanel, { content, host: { versions: listing(versions), ...host } });
}

async function compared() {
  fireEvent.click(compareButton());
  await waitFor(() => expect(screen.queryByText("Comparing…")).toBeNull());
}

describe("Compare", () => {
  it("offers the draft and the versions, from the first version to the draft, and stays disabled while From is To", () => {
    mount();
    expect([...select("From").options].map((option) => option.textContent)).toEqual([
      "Current draft",
      expect.stringMatching(/^Sent to Jordan · Mar 1, /),
      expect.stringMatching(/^Autosave · Feb 27, /),
    ]);
    expect([select("From").value, select("To").value]).toEqual(["v2", "current"]);
    expect(screen.getByText("Choose two versions")).toBeTruthy();
    expect(compareButton().disabled).toBe(false);
    fireEvent.change(select("To"), { target: { value: "v2" } });
    expect(compareButton().disabled).toBe(true);
    fireEvent.change(select("From"), { target: { value: "current" } });
    expect(compareButton().disabled).toBe(false);
    expect(asked()).toEqual([]);
  });

  it("says there are no saved versions and has nothing to compare from", () => {
    mount({ versions: listing([]) });
    expect(screen.getByText("No saved versions")).toBeTruthy();
    expect(select("From").selectedOptions[0].textContent).toBe("Choose a version");
    expect(compareButton().disabled).toBe(true);
  });

  it("saves before each comparison and asks the service again on every press", async () => {
    let release = () => {};
    const save = () => {
      shell.log.push("save");
      return new Promise<void>((done) => (release = done));
    };
    mount({ save });
    fireEvent.click(compareButton());
    expect(screen.getByText("Comparing…")).toBeTruthy();
    expect(asked()).toEqual([]);
    release();
    await waitFor(() => expect(screen.getByRole("region", { name: "Sent to Jordan → Current draft" })).toBeTruthy());
    fireEvent.click(compareButton());
    release();
    await waitFor(() => expect(asked()).toHaveLength(2));
    expect(shell.log.filter((line) => line === "save" || line.includes("/compare"))).toEqual([
      "save",
      `GET ${comparePath}?from=v2&to=current`,
      "save",
      `GET ${comparePath}?from=v2&to=current`,
    ]);
  });

  it("shows the counts, the pills and the redline as text, unchanged blocks on request, and reveals a block", async () => {
    reply = () => ({
      from: "Sent to Jordan",
      to: "Current draft",
      diff: [
        sameBlock,
        { blockId: "b2", change: "changed", label: "¶ 2", pieces: [{ kind: "same", text: "Calder " }, { kind: "del", text: "passed" }, { kind: "ins", text: "failed <img src=x onerror=alert(1)>" }] },
        { blockId: "b9", change: "removed", label: "Paragraph", pieces: [{ kind: "del", text: "Gone." }] },
      ],
      summary: { ...emptySummary, changed: 1, removed: 1, numberedBefore: 3, numberedAfter: 2, citationsAdded: ["HFS-0032"], citationsRemoved: ["HFS-0099"], figuresRemoved: ["$48,500"] },
    });
    const { editor } = mount();
    await compared();
    const result = screen.getByRole("region", { name: "Sent to Jordan → Current draft" });
    expect(result.querySelector(".composer-pn-compare-counts")!.textContent).toBe("1 changed0 added1 removed¶ 3 → 2");
    expect([...result.querySelectorAll(".pill")].map((pill) => [pill.textContent, pill.classList[1]])).toEqual([
      ["+ HFS-0032", "green"],
      ["− HFS-0099", "red"],
      ["− $48,500", "red"],
    ]);
    const blocks = () => [...result.querySelectorAll(".composer-pn-redline")].map((block) => [block.classList[1], block.textContent]);
    expect(blocks()).toEqual([
      ["changed", "¶ 2Calder passedfailed <img src=x onerror=alert(1)>"],
      ["removed", "ParagraphGone."],
    ]);
    expect(result.querySelector("img")).toBeNull();
    expect([result.querySelector("del")!.textContent, result.querySelector("ins")!.textContent]).toEqual(["passed", "failed <img src=x onerror=alert(1)>"]);

    fireEvent.click(screen.getByLabelText("Unchanged paragraphs"));
    expect(blocks().map(([change]) => change)).toEqual(["same", "changed", "removed"]);
    fireEvent.click(within(result).getByText("¶ 2"));
    expect(editor.state.selection.$from.parent.attrs.blockId).toBe("b2");
  });

  it("says when there are no differences, and leaves out the ¶ count when it held", async () => {
    mount();
    await compared();
    expect(screen.getByText("No differences")).toBeTruthy();
    expect(document.querySelector(".composer-pn-compare-counts")!.textContent).toBe("0 changed0 added0 removed");
    fireEvent.click(screen.getByLabelText("Unchanged paragraphs"));
    expect(screen.queryByText("No differences")).toBeNull();
  });

  it.each([
    ["the service's message", { status: 409, code: "conflict", message: "The service holds no text of Version 3, so it can't compare it." }, "The service holds no text of Version 3, so it can't compare it."],
    ["the default without one", { status: 500, code: "http", message: "" }, "The comparison failed"],
  ])("shows a failure with %s", async (_, failure, shown) => {
    reply = () => {
      throw failure;
    };
    mount();
    await compared();
    expect(screen.getByText(shown)).toBeTruthy();
  });

  it("shows an odd reply cleanly: unknown kinds, missing pieces and summary, junk entries", async () => {
    reply = () => ({
      from: "A",
      diff: [{ blockId: "b1", change: "moved", label: "¶ 1" }, "junk", { blockId: "b2", change: "added", label: 7, pieces: [{ kind: "bold", text: "Plain." }, { kind: "ins" }] }],
      summary: { changed: "many", citationsAdded: [3, "HFS-1"] },
    });
    mount();
    await compared();
    const result = screen.getByRole("region", { name: "A → —" });
    expect(result.querySelector(".composer-pn-compare-counts")!.textContent).toBe("0 changed0 added0 removed");
    expect([...result.querySelectorAll(".pill")].map((pill) => pill.textContent)).toEqual(["+ HFS-1"]);
    expect([...result.querySelectorAll(".composer-pn-redline")].map((block) => [block.classList[1], block.textContent])).toEqual([
      ["changed", "¶ 1"],
      ["added", "Plain."],
    ]);
  });
});
