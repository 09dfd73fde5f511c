import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { undoLast, undoStack } from "../../../shell/kit";
import type { DocNode } from "../../document";
import { paragraph, text } from "../../editor/testing";
import { installComposerShell, type ComposerShell, type ServiceCall } from "../../testing";
import { documentId, matterId, mountPanel } from "../testing";
import { EvidencePanel } from "./EvidencePanel";

const base = `/api/v1/matters/${matterId}/composer/${documentId}`;

const snapshot = (code: string, title: string, privilege = "NON_PRIVILEGED") => ({
  code,
  title,
  batesBegin: null,
  batesEnd: null,
  privilege,
  confidentiality: "NONE",
  date: "2022-09-09",
});

const vault: Record<string, ReturnType<typeof snapshot>> = {
  e1: snapshot("HFS-0001", "Master Supply Agreement"),
  e2: snapshot("HFS-0027", "Certificate of conformance"),
  e3: snapshot("HFS-0022", "Lanz email on the deviation", "ATTORNEY_CLIENT"),
};

let exhibits: { evidenceId: string; description: string | null }[];
let style: "number" | "letter";
let evidenceReply: unknown;
let shell: ComposerShell;

const labelOf = (index: number) => (style === "letter" ? String.fromCharCode(65 + index) : String(index + 1));
const exhibitList = () => ({
  style,
  items: exhibits.map((item, index) => ({ ...item, label: labelOf(index), snapshot: vault[item.evidenceId] })),
});

// The service's side of the evidence aid and the exhibit calls, kept in memory.
function respond(call: ServiceCall): unknown {
  const body = (call.body ?? {}) as Record<string, unknown>;
  const path = call.path.slice(base.length);
  if (path === "/evidence") {
    if (evidenceReply === null) throw { status: 500, code: "server", message: "The service is down." };
    return evidenceReply;
  }
  if (path === "/exhibits" && call.method === "GET") return exhibitList();
  if (path === "/exhibits" && call.method === "POST") {
    const evidenceId = String(body.evidenceId);
    if (!exhibits.some((item) => item.evidenceId === evidenceId)) exhibits.push({ evidenceId, description: null });
    return { evidenceId, label: labelOf(exhibits.findIndex((item) => item.evidenceId === evidenceId)) };
  }
  if (path === "/exhibits" && call.method === "PATCH") {
    if (Array.isArray(body.order)) exhibits = (body.order as string[]).map((id) => exhibits.find((item) => item.evidenceId === id)!);
    if (body.style) style = body.style as typeof style;
    return exhibitList();
  }
  const evidenceId = decodeURIComponent(path.slice("/exhibits/".length));
  if (call.method === "DELETE") {
    exhibits = exhibits.filter((item) => item.evidenceId !== evidenceId);
    return { ok: true };
  }
  if (call.method === "PATCH") {
    exhibits.find((item) => item.evidenceId === evidenceId)!.description = body.description as string | null;
    return exhibitList().items.find((item) => item.evidenceId === evidenceId);
  }
  throw { status: 404, code: "not_found", message: "Not found." };
}

const hit = (id: string, kind: string, fact: { factCode: string; fact: string } | null, snippet = "") => ({
  id,
  code: vault[id].code,
  title: vault[id].title,
  snapshot: vault[id],
  reason: { kind, factCode: fact?.factCode ?? null, fact: fact?.fact ?? null },
  snippet,
});

const calls = (path: string) => shell.requests.filter((call) => call.path === base + path);
const writes = () => shell.requests.filter((call) => call.method !== "GET" && !call.path.endsWith("/evidence")).map((call) => [call.method, call.path.slice(base.length), call.body]);
const region = (name: string) => screen.getByRole("region", { name });
const card = (id: string) => document.querySelector(`[data-hit=${id}]`) as HTMLElement;
const exhibitRows = () => [...region("Exhibits").querySelectorAll("[data-exhibit]")].map((row) => row.querySelector(".composer-pn-link")!.textContent);

// The Edit menu's Undo with the focus outside text (an editor left focused would take it itself).
async function undo() {
  (document.activeElement as HTMLElement | null)?.blur();
  await act(() => undoLast());
}

const citeOf = (evidenceId: string): DocNode => ({
  type: "evidenceCite",
  attrs: { id: "c-" + evidenceId, evidenceId, snapshot: vault[evidenceId], page: null, pinCite: null, quote: null, origin: "HUMAN" },
});
const stated: DocNode = { type: "paragraph", attrs: { blockId: "b1" }, content: [text("Calder certified conformance of lot 2209."), citeOf("e1")] };

beforeEach(() => {
  exhibits = [{ evidenceId: "e1", description: null }];
  style = "number";
  evidenceReply = {
    related: [hit("e2", "supports", { factCode: "F-007", fact: "Calder certified lot 2209 as conforming." }), hit("e1", "contradicts", null)],
    potential: [hit("e3", "words", null, "Release it on a deviation <img src=x onerror=alert(1)>")],
    terms: ["calder"],
  };
  shell = installComposerShell(respond, { matterId, folder: false });
});
afterEach(cleanup);

const mountEvidence = (content: DocNode[], fixture: Parameters<typeof mountPanel>[1] extends infer F ? Partial<F> : never = {}) =>
  mountPanel(EvidencePanel, { content, exhibits: exhibitList().items, ...fixture });

describe("the Evidence panel's search", () => {
  it("asks nothing for 11 characters and an empty field, then once for the settled search text", async () => {
    mountEvidence([paragraph("Short text.", { blockId: "b1" })]);
    expect(screen.getByText("No paragraph selected")).toBeTruthy();
    const field = screen.getByRole("searchbox", { name: "Search the vault" });
    for (const typed of ["d", "de", "dev"]) fireEvent.change(field, { target: { value: typed } });
    expect(screen.getByRole("button", { name: "Clear" })).toBeTruthy();
    await waitFor(() => expect(region("Results")).toBeTruthy());
    expect(calls("/evidence").map((call) => call.body)).toEqual([{ text: "Short text.", query: "dev" }]);

    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    await waitFor(() => expect(screen.getByText("No paragraph selected")).toBeTruthy());
    expect(calls("/evidence")).toHaveLength(1);
  });

  it("shows one reply's sections: cited here, linked to its facts, shares its words, then the exhibits", async () => {
    const { ctx } = mountEvidence([stated]);
    expect(screen.getByText("Searching…")).toBeTruthy();
    await waitFor(() => expect(region("Linked to Its Facts")).toBeTruthy());
    expect(calls("/evidence").map((call) => call.body)).toEqual([{ text: "Calder certified conformance of lot 2209.", query: null }]);
    const titles = [...document.querySelectorAll(".composer-pn-title")].map((title) => title.textContent);
    expect(titles).toEqual(["Cited Here", "Linked to Its Facts", "Shares Its Words", "Exhibits"]);
    expect(region("Cited Here").textContent).toBe("Cited Here1HFS-0001 Master Supply Agreement");

    const pills = (id: string) => [...card(id).querySelectorAll(".pill")].map((pill) => [pill.textContent, pill.className]);
    expect(pills("e2")).toEqual([["Supports", "pill green"]]);
    expect(pills("e1")).toEqual([["Contradicts", "pill red"], ["Ex. 1", "pill slate"], ["Cited here", "pill violet"]]);
    expect(within(card("e2")).getByText("F-007: Calder certified lot 2209 as conforming.")).toBeTruthy();
    expect(within(card("e1")).queryByRole("button", { name: "Exhibit" })).toBeNull();
    expect(card("e3").querySelector(".composer-pn-hit-snippet")!.textContent).toBe("Release it on a deviation <img src=x onerror=alert(1)>");
    expect(card("e3").querySelector("img")).toBeNull();

    fireEvent.click(within(region("Cited Here")).getByRole("button"));
    fireEvent.click(within(card("e3")).getByRole("button", { name: "Open" }));
    expect(ctx.quickLook).toHaveBeenNthCalledWith(1, "evidence", "e1", "HFS-0001");
    expect(ctx.quickLook).toHaveBeenNthCalledWith(2, "evidence", "e3", "HFS-0022");
  });

  it("says when the record has nothing, and keeps the last answer when a search fails", async () => {
    evidenceReply = { related: [], potential: [], terms: [] };
    mountEvidence([paragraph("Nothing in the file says so.", { blockId: "b1" })]);
    await waitFor(() => expect(screen.getByText("Not in the record")).toBeTruthy());
    evidenceReply = { related: [hit("e2", "context", null)], potential: [], terms: [] };
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "certificate" } });
    await waitFor(() => expect(card("e2")).toBeTruthy());
    evidenceReply = null;
    fireEvent.change(screen.getByRole("searchbox"), { target: { value: "certificates" } });
    await waitFor(() => expect(calls("/evidence")).toHaveLength(3));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(card("e2")).toBeTruthy();
  });
});

describe("the Evidence panel's actions", () => {
  it("cites at the caret and footnotes with the exhibit label; only Open without editing", async () => {
    const { editor } = mountEvidence([paragraph("The certificate travelled with the goods.", { blockId: "b1" })]);
    await waitFor(() => expect(card("e1")).toBeTruthy());
    act(() => {
      editor.commands.setTextSelection(16);
    });
    fireEvent.click(within(card("e2")).getByRole("button", { name: "Cite" }));
    const inline = () => (editor.getJSON() as { content: DocNode[] }).content[0].content!;
    const cited = inline();
    expect(cited.map((node) => node.type)).toEqual(["text", "evidenceCite", "text"]);
    expect(cited[0].text).toBe("The certificate ");
    expect(cited[1].attrs).toMatchObject({ evidenceId: "e2", snapshot: vault.e2, page: null, pinCite: null, origin: "HUMAN" });

    fireEvent.click(within(card("e1")).getByRole("button", { name: "Footnote" }));
    const footnote = inline().find((node) => node.type === "footnote");
    expect(footnote?.attrs).toMatchObject({ evidenceId: "e1", text: "Ex. 1 (Master Supply Agreement)." });

    cleanup();
    mountEvidence([paragraph("The certificate travelled with the goods.", { blockId: "b1" })], { canEdit: false });
    await waitFor(() => expect(card("e1")).toBeTruthy());
    expect(within(card("e2")).getAllByRole("button").map((button) => button.textContent)).toEqual(["Open"]);
    expect(within(region("Exhibits")).queryByRole("group", { name: "Exhibit labels" })).toBeNull();
    expect(within(region("Exhibits")).queryByPlaceholderText("Description")).toBeNull();
  });

  it("makes a hit an exhibit, and Undo takes it back", async () => {
    mountEvidence([paragraph("The certificate travelled with the goods.", { blockId: "b1" })]);
    await waitFor(() => expect(card("e2")).toBeTruthy());
    fireEvent.click(within(card("e2")).getByRole("button", { name: "Exhibit" }));
    await waitFor(() => expect(within(card("e2")).getByText("Ex. 2")).toBeTruthy());
    expect(undoStack.get().at(-1)?.label).toBe("Made HFS-0027 an exhibit");
    expect(exhibitRows()).toEqual(["Exhibit 1 HFS-0001", "Exhibit 2 HFS-0027"]);
    expect(within(card("e2")).queryByRole("button", { name: "Exhibit" })).toBeNull();

    await undo();
    await waitFor(() => expect(exhibitRows()).toEqual(["Exhibit 1 HFS-0001"]));
    expect(writes()).toEqual([
      ["POST", "/exhibits", { evidenceId: "e2" }],
      ["DELETE", "/exhibits/e2", {}],
    ]);
  });
});

describe("the Exhibits section", () => {
  const short = [paragraph("Short.", { blockId: "b1" })];
  const three = () => [
    { evidenceId: "e1", description: null },
    { evidenceId: "e2", description: "Came with the shipment" },
    { evidenceId: "e3", description: null },
  ];

  it("moves and removes exhibits, each undone back to the old order", async () => {
    exhibits = three();
    mountEvidence(short);
    const row = (id: string) => within(region("Exhibits").querySelector(`[data-exhibit=${id}]`) as HTMLElement);
    expect(row("e1").queryByRole("button", { name: "Move Up" })).toBeNull();
    expect(row("e3").queryByRole("button", { name: "Move Down" })).toBeNull();
    expect(row("e3").getByText("attorney client").className).toBe("pill red");
    expect(row("e1").queryByText(/privileged/i)).toBeNull();

    fireEvent.click(row("e1").getByRole("button", { name: "Move Down" }));
    await waitFor(() => expect(exhibitRows()).toEqual(["Exhibit 1 HFS-0027", "Exhibit 2 HFS-0001", "Exhibit 3 HFS-0022"]));
    expect(undoStack.get().at(-1)?.label).toBe("Moved HFS-0001 down");
    await undo();
    await waitFor(() => expect(exhibitRows()).toEqual(["Exhibit 1 HFS-0001", "Exhibit 2 HFS-0027", "Exhibit 3 HFS-0022"]));

    fireEvent.click(row("e2").getByRole("button", { name: "Remove Exhibit" }));
    await waitFor(() => expect(exhibitRows()).toEqual(["Exhibit 1 HFS-0001", "Exhibit 2 HFS-0022"]));
    expect(undoStack.get().at(-1)?.label).toBe("Removed Exhibit 2");
    await undo();
    await waitFor(() => expect(exhibitRows()).toEqual(["Exhibit 1 HFS-0001", "Exhibit 2 HFS-0027", "Exhibit 3 HFS-0022"]));
    expect((row("e2").getByPlaceholderText("Description") as HTMLInputElement).value).toBe("Came with the shipment");
    expect(writes()).toEqual([
      ["PATCH", "/exhibits", { order: ["e2", "e1", "e3"] }],
      ["PATCH", "/exhibits", { order: ["e1", "e2", "e3"] }],
      ["DELETE", "/exhibits/e2", {}],
      ["POST", "/exhibits", { evidenceId: "e2" }],
      ["PATCH", "/exhibits", { order: ["e1", "e2", "e3"] }],
      ["PATCH", "/exhibits/e2", { description: "Came with the shipment" }],
    ]);
  });

  it("sends a description only when it changed, and letters the exhibits until Undo", async () => {
    exhibits = three();
    mountEvidence(short);
    const box = () => within(region("Exhibits").querySelector("[data-exhibit=e2]") as HTMLElement).getByPlaceholderText("Description");
    fireEvent.change(box(), { target: { value: "  Came with the shipment " } });
    fireEvent.blur(box());
    fireEvent.change(box(), { target: { value: " Lab copy " } });
    fireEvent.keyDown(box(), { key: "Enter" });
    fireEvent.blur(box());
    await waitFor(() => expect(writes()).toHaveLength(1));
    expect(undoStack.get().at(-1)?.label).toBe("Described Exhibit 2");
    fireEvent.change(box(), { target: { value: "   " } });
    fireEvent.blur(box());
    await waitFor(() => expect(writes()).toHaveLength(2));

    fireEvent.click(within(region("Exhibits")).getByRole("button", { name: "A, B, C" }));
    await waitFor(() => expect(exhibitRows()).toEqual(["Exhibit A HFS-0001", "Exhibit B HFS-0027", "Exhibit C HFS-0022"]));
    expect(undoStack.get().at(-1)?.label).toBe("Lettered the exhibits");
    await undo();
    await waitFor(() => expect(exhibitRows()[0]).toBe("Exhibit 1 HFS-0001"));
    expect(writes()).toEqual([
      ["PATCH", "/exhibits/e2", { description: "Lab copy" }],
      ["PATCH", "/exhibits/e2", { description: null }],
      ["PATCH", "/exhibits", { style: "letter" }],
      ["PATCH", "/exhibits", { style: "number" }],
    ]);
  });
});
