import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { decodeAuthorityDetail } from "../../../work/authority";
import { authorityService, wireDetail, wireSummary } from "../../../work/authority/testing";
import { authoritySnapshot } from "../../cite";
import type { DocNode } from "../../document";
import { blocks, paragraph, text } from "../../editor/testing";
import { testAreaContext } from "../../../shell/testing/areaContext";
import { harrow } from "../../../shell/testing/windowFixtures";
import { documentReply, installComposerShell, type ServiceCall } from "../../testing";
import ComposerDocumentItem from "../../window/ComposerDocumentItem";
import { mountPanel } from "../testing";
import { AuthorityPanel } from "./AuthorityPanel";

let uninstall: (() => void) | null = null;
afterEach(() => {
  cleanup();
  uninstall?.();
  uninstall = null;
  window.getSelection()?.removeAllRanges();
});

const dissent = { id: "op-2", kind: "040dissent", author: "Boatright", perCuriam: false, paragraphs: [{ t: "I would reverse.", p: [[0, "410"]] }] };

function serve(routes: Record<string, unknown> = {}) {
  const service = authorityService({
    "GET /authority": { items: [wireSummary(), wireSummary({ id: "auth-2", title: "Orr v. Pell", citation: null, standing: { weight: "persuasive", label: "Persuasive", detail: "" } })], total: 2 },
    "GET /authority/propositions": {
      items: [
        { id: "p1", text: "A certificate is an express warranty.", issue: null, place: null, standing: "SUPPORTED", source: null, links: [{ id: "l1", authorityId: "auth-1", title: "Hollis", citation: null, relation: "SUPPORTS", pinCite: null, weight: null, aiSuggested: false, verified: true }] },
        { id: "p2", text: "A later proposition.", issue: null, place: null, standing: "SUPPORTED", source: null, links: [{ id: "l2", authorityId: "auth-1", title: "Hollis", citation: null, relation: "SUPPORTS", pinCite: null, weight: null, aiSuggested: false, verified: true }] },
      ],
      total: 2,
    },
    "GET /authority/search": ({ path }: { path: string }) => {
      const q = new URLSearchParams(path.split("?")[1]).get("q");
      if (q === "nothing") return { items: [], total: 0, page: 1, pageSize: 20 };
      return {
        items: [{ ...wireSummary({ title: "Hollis <img src=x onerror=alert(1)>" }), relevance: 90, excerpt: null, reasons: ["Matches “warranty”", "Cited 12 times"], paragraph: 2 }],
        total: 1,
        page: 1,
        pageSize: 20,
      };
    },
    "GET /authority/auth-1": wireDetail({ opinions: [...(wireDetail().opinions as unknown[]), dissent] }),
    ...routes,
  });
  uninstall = service.shell.uninstall;
  return service;
}

const card = (title: RegExp | string) => screen.getByText(title, { selector: "i" }).closest("button")!;

/** Selects `part` of the paragraph's text as a pointer drag would, then releases the mouse on it. */
function selectInParagraph(index: number, part: string) {
  const paragraphElement = document.querySelector(`[data-para="${index}"]`)!;
  const textNode = paragraphElement.querySelector(".selectable")!.firstChild!;
  const start = textNode.textContent!.indexOf(part);
  const range = document.createRange();
  range.setStart(textNode, start);
  range.setEnd(textNode, start + part.length);
  const selection = window.getSelection()!;
  selection.removeAllRanges();
  selection.addRange(range);
  fireEvent.mouseUp(paragraphElement);
}

const authorityCites = (content: DocNode[]): DocNode[] =>
  content.flatMap((block) => (block.content ?? []).filter((node) => node.type === "authorityCite"));

describe("Authority panel", () => {
  it("lists the matter's research with each case's first proposition, searches case law, and opens a hit", async () => {
    serve();
    const { ctx } = mountPanel(AuthorityPanel, { content: [paragraph("Text.", { blockId: "b1" })], capabilities: ["composer.read", "composer.edit", "authority.read"] });
    const research = screen.getByRole("region", { name: "Matter Research" });
    expect(within(research).getByText("Loading…")).toBeTruthy();
    await waitFor(() => expect(within(research).getByText("A certificate is an express warranty.")).toBeTruthy());
    expect(within(research).queryByText("A later proposition.")).toBeNull();
    expect(within(research).getByText("Orr v. Pell").closest("button")!.querySelector(".pill")!.className).toBe("pill brand");

    fireEvent.change(screen.getByRole("searchbox", { name: "Search case law" }), { target: { value: "nothing" } });
    await waitFor(() => expect(within(screen.getByRole("region", { name: "Results" })).getByText("No cases found")).toBeTruthy());
    fireEvent.change(screen.getByRole("searchbox", { name: "Search case law" }), { target: { value: "warranty" } });
    const hit = await waitFor(() => card(/^Hollis </));
    // The service's title is text, never markup.
    expect(hit.querySelector("img")).toBeNull();
    expect(hit.textContent).toContain("2019 CO 41 (Colo. 2019) · Colo.");
    expect(within(hit).getByText("Matches “warranty”")).toBeTruthy();
    expect(hit.querySelector(".pill")!.className).toBe("pill green");

    fireEvent.click(hit);
    expect(screen.getByText("Opening…")).toBeTruthy();
    await waitFor(() => expect(screen.getByText("Colo. · 2019")).toBeTruthy());
    fireEvent.click(screen.getByRole("button", { name: "Open in Authority" }));
    expect(ctx.openItem).toHaveBeenCalledWith("authority", "auth-1", "Hollis v. Brandt Tooling Co.");

    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect((screen.getByRole("searchbox", { name: "Search case law" }) as HTMLInputElement).value).toBe("warranty");
    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    expect(screen.getByRole("region", { name: "Matter Research" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Clear" })).toBeNull();
  });

  async function openCase(fixture: Parameters<typeof mountPanel>[1]) {
    const mounted = mountPanel(AuthorityPanel, { capabilities: ["composer.read", "composer.edit", "authority.read"], ...fixture });
    fireEvent.click(await waitFor(() => card("Hollis v. Brandt Tooling Co.")));
    await waitFor(() => expect(screen.getByRole("button", { name: "Back" })).toBeTruthy());
    return mounted;
  }

  it("quotes the text selected in the chosen paragraph with that paragraph's pin", async () => {
    serve();
    const { editor } = await openCase({ content: [paragraph("The court held", { blockId: "b1" })] });
    await waitFor(() => expect(screen.getByText("We affirm the judgment of the court of appeals.")).toBeTruthy());
    const preview = screen.getByLabelText("Citation").querySelector(".composer-pn-authority-cite")!;
    expect(preview.textContent).toBe("Hollis v. Brandt Tooling Co., 441 P.3d 402 (Colo. 2019)");
    expect(preview.querySelector("i")!.textContent).toBe("Hollis v. Brandt Tooling Co.");
    expect(screen.getByText("*402")).toBeTruthy();

    // A selection outside the paragraph released on gives no quotation.
    selectInParagraph(0, "bearings");
    fireEvent.mouseUp(document.querySelector('[data-para="2"]')!);
    expect(document.querySelector('[data-para="2"]')!.className).toContain("sel");
    expect(screen.queryByRole("button", { name: "Insert Quotation" })).toBeNull();

    // The third paragraph begins on the page its predecessor's marker opened.
    selectInParagraph(2, " affirm the judgment ");
    expect(preview.textContent).toBe("Hollis v. Brandt Tooling Co., 441 P.3d 402, 403 (Colo. 2019)");
    editor.commands.setTextSelection(15);
    fireEvent.click(screen.getByRole("button", { name: "Insert Quotation" }));
    const [block] = blocks(editor);
    expect(block.content![0].text).toBe("The court held “affirm the judgment” ");
    expect(authorityCites(blocks(editor))[0].attrs).toMatchObject({ authorityId: "auth-1", opinionId: "op-1", paragraph: 2, pin: "403", quote: "affirm the judgment", form: "auto", origin: "HUMAN" });
  });

  it("switching to the dissent clears the chosen paragraph, and the citation then names that opinion alone", async () => {
    serve();
    const { editor } = await openCase({ content: [paragraph("See", { blockId: "b1" })] });
    const opinions = await waitFor(() => screen.getByRole("group", { name: "Opinions" }));
    expect(within(opinions).getAllByRole("button").map((button) => button.textContent)).toEqual(["Opinion", "Dissent"]);
    selectInParagraph(1, "affirmation of fact");
    expect(screen.getByRole("button", { name: "Insert Quotation" })).toBeTruthy();

    fireEvent.click(within(opinions).getByRole("button", { name: "Dissent" }));
    expect(screen.getByText("I would reverse.")).toBeTruthy();
    expect(document.querySelector(".composer-pn-opinion-para.sel")).toBeNull();
    expect(screen.queryByRole("button", { name: "Insert Quotation" })).toBeNull();
    expect(screen.getByLabelText("Citation").querySelector(".composer-pn-authority-cite")!.textContent).toBe("Hollis v. Brandt Tooling Co., 441 P.3d 402 (Colo. 2019)");

    editor.commands.setTextSelection(4);
    fireEvent.click(screen.getByRole("button", { name: "Insert Citation" }));
    expect(authorityCites(blocks(editor))[0].attrs).toMatchObject({ opinionId: "op-2", paragraph: null, pin: null, quote: null });
    expect(blocks(editor)[0].content![0].text).toBe("See ");
  });

  it.each([
    ["a read-only paper offers no insertion", { canEdit: false }, {}, "Hollis v. Brandt Tooling Co., 441 P.3d 402 (Colo. 2019)"],
    ["a missing case", {}, { "GET /authority/auth-1": () => { throw { status: 404, code: "not_found", message: "No such authority." }; } }, "Not found"],
  ])("%s", async (_name, fixture, routes, shown) => {
    serve(routes);
    await openCase({ content: [paragraph("x", { blockId: "b1" })], ...fixture });
    await waitFor(() => expect(document.querySelector(".composer-pn-authority-case")!.textContent).toContain(shown));
    expect(screen.queryByRole("button", { name: /^Insert/ })).toBeNull();
  });
});

describe("Table of Authorities", () => {
  const hollis = authoritySnapshot(decodeAuthorityDetail(wireDetail()));
  const cite = (id: string): DocNode => ({ type: "authorityCite", attrs: { id, authorityId: "auth-1", snapshot: hollis, form: "auto", origin: "HUMAN" } });

  it("groups the library's cases and the typed citations, and a typed one reveals its block", () => {
    serve();
    const { editor } = mountPanel(AuthorityPanel, {
      content: [
        paragraph("Opening.", { blockId: "b0" }),
        { type: "paragraph", attrs: { blockId: "b1" }, content: [text("As held, "), cite("c1"), text(" and again "), cite("c2")] },
        paragraph("Compare 123 F.3d 456 (10th Cir. 1997), and see C.R.C.P. 56(c).", { blockId: "b2" }),
        paragraph("Again 123 F.3d 456 (10th Cir. 1997).", { blockId: "b3" }),
      ],
    });
    const table = screen.getByRole("region", { name: "Table of Authorities" });
    expect(table.querySelector(".composer-pn-count")!.textContent).toBe("3");
    const cases = within(table).getByRole("group", { name: "Cases" });
    const entries = [...cases.querySelectorAll("li")].map((entry) => entry.textContent);
    expect(entries).toEqual(["Hollis v. Brandt Tooling Co., 441 P.3d 402 (Colo. 2019)Library", "123 F.3d 456 (10th Cir. 1997)Unverified"]);
    expect(cases.querySelector("i")!.textContent).toBe("Hollis v. Brandt Tooling Co.");
    expect(within(table).getByRole("group", { name: "Rules" }).textContent).toContain("C.R.C.P. 56(c)Unverified");
    expect(within(table).queryByRole("group", { name: "Statutes" })).toBeNull();

    act(() => {
      fireEvent.click(within(cases).getByRole("button", { name: /123 F\.3d 456/ }));
    });
    expect(editor.state.selection.$from.parent.attrs.blockId).toBe("b2");
  });

  it("says so when nothing is cited", () => {
    serve();
    mountPanel(AuthorityPanel, { content: [paragraph("Nothing here.", { blockId: "b1" })] });
    expect(within(screen.getByRole("region", { name: "Table of Authorities" })).getByText("No authorities cited")).toBeTruthy();
  });
});

describe("the editor window's tabs", () => {
  const m = harrow.id;
  const respond = (call: ServiceCall): unknown => {
    const docPath = `/api/v1/matters/${m}/composer/d1`;
    if (call.path === `/api/v1/matters/${m}`) return harrow;
    if (call.path === "/api/v1/me") return { id: "u1", email: "dana@example.com", name: "Dana Okafor", mfaEnabled: false, device: { id: "dv", deviceName: "pc", platform: "linux" } };
    if (call.path === `${docPath}/lock`) return { lock: { userId: "u1", name: "Dana Okafor", until: "2026-03-02T10:30:00Z", mine: true } };
    if (call.path === docPath && call.method === "GET") return documentReply();
    if (call.path === `${docPath}/exhibits`) return { style: "number", items: [] };
    if (call.method === "GET") return { items: [], nextCursor: null, total: 0 };
    return { ok: true };
  };

  it("offers the Authority panel only to users who may read authority", async () => {
    for (const [capabilities, offered] of [
      [["composer.read", "assistant.panel"], false],
      [["composer.read", "assistant.panel", "authority.read"], true],
    ] as const) {
      const shell = installComposerShell(respond, { matterId: m, folder: false });
      const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
      render(
        <QueryClientProvider client={client}>
          <ComposerDocumentItem ctx={testAreaContext({ matterId: m, capabilities })} id="d1" mode="window" />
        </QueryClientProvider>,
      );
      const tabs = (await screen.findAllByRole("tab")).map((tab) => tab.textContent);
      expect(tabs.includes("Authority")).toBe(offered);
      // In its place: after Evidence, before Ask AI.
      if (offered) expect(tabs.slice(tabs.indexOf("Authority") - 1, tabs.indexOf("Authority") + 2)).toEqual(["Evidence", "Authority", "Ask AI"]);
      cleanup();
      shell.shell.uninstall();
    }
  });
});
