import type { Editor } from "@tiptap/core";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { TextSelection } from "@tiptap/pm/state";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { toastStore } from "../../shell";
import { testAreaContext } from "../../shell/testing/areaContext";
import { installComposerShell, type ComposerShell, type ServiceCall } from "../testing";
import { paragraph, testEditor } from "../editor/testing";
import type { PanelHost } from "../window/slots";
import { ComposerAiPanel } from "./ComposerAiPanel";
import { aiOverrideReasons, aiPanelStates } from "./state";

const m = "m-harrow";
const docPath = `/api/v1/matters/${m}/composer/d1`;
const everything = ["assistant.panel", "ai.query", "composer.edit"];

let shell: ComposerShell;
let editor: Editor;
let aiAnswer: unknown;
let searchAnswer: unknown;

function respond(call: ServiceCall): unknown {
  if (call.path === "/api/v1/me") return { id: "u1", email: "dana@example.com", name: "Dana Okafor", mfaEnabled: false, device: { id: "dv", deviceName: "pc", platform: "linux" } };
  if (call.path === `${docPath}/ai`) return aiAnswer;
  if (call.path === `${docPath}/deep-search`) return searchAnswer;
  if (call.path.startsWith(`${docPath}/ai/`)) return { ok: true };
  throw { status: 404, code: "not_found", message: "Not found." };
}

function mount(capabilities: readonly string[] = everything, canEdit = true) {
  const ctx = testAreaContext({ matterId: m, capabilities });
  const host = { ctx, documentId: "d1", editor, canEdit } as unknown as PanelHost;
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ComposerAiPanel host={host} />
    </QueryClientProvider>,
  );
}

function selectAll() {
  act(() => {
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, 1, editor.state.doc.content.size - 1)));
  });
}

const rewriteReply = {
  actionId: "ais-1",
  command: "rewrite",
  proposes: true,
  segments: [
    { text: "Rent came late.", trust: { status: "VERIFIED" } },
    { text: "Fourteen days late.", trust: { status: "FAILED", failures: [{ message: "“14 days” was not found." }] } },
  ],
  evidence: {},
  missing: null,
  notes: null,
};

beforeEach(() => {
  aiPanelStates.clear();
  aiOverrideReasons.clear();
  toastStore.set([]);
  shell = installComposerShell(respond, { matterId: m });
  editor = testEditor([paragraph("The rent was paid late.", { blockId: "p1" })]);
});
afterEach(() => {
  cleanup();
  editor.destroy();
});

const decisions = () => shell.requests.filter((call) => call.path.startsWith(`${docPath}/ai/`)).map((call) => call.body);
const documentText = () => editor.state.doc.textContent;

describe("the Ask AI panel", () => {
  it("says there is no access without both the assistant panel and AI queries", () => {
    mount(["composer.edit", "assistant.panel"]);
    expect(screen.getByText("No access to Ask Quorva Jyx")).toBeTruthy();
  });

  it("offers only the checking commands to a reader, and keeps Ask disabled for one character", () => {
    mount(["assistant.panel", "ai.query"], false);
    expect(screen.getAllByRole("radio").map((radio) => radio.parentElement!.textContent)).toEqual(["Find Support", "Find Contradictions", "Unsupported Facts", "Ask", "Deep Search"]);
    fireEvent.click(screen.getByLabelText("Ask"));
    fireEvent.change(screen.getByPlaceholderText("Question"), { target: { value: "a" } });
    expect((screen.getByRole("button", { name: "Ask" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("Question"), { target: { value: "ab" } });
    expect((screen.getByRole("button", { name: "Ask" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("rewrites with a reason for the flagged passage, then accepts the suggestion sending that reason", async () => {
    aiAnswer = rewriteReply;
    mount();
    selectAll();
    fireEvent.click(screen.getByRole("button", { name: "Propose" }));
    await screen.findByText("Proposal · Needs review");
    expect(shell.requests.find((call) => call.path === `${docPath}/ai`)?.body).toMatchObject({ command: "rewrite", selection: "The rent was paid late.", blockId: "p1" });
    expect(screen.getByText("Fourteen days late.").tagName).toBe("S");
    fireEvent.change(screen.getByLabelText("Reason to include flagged passages"), { target: { value: "Checked the ledger." } });
    expect(screen.getByText("Fourteen days late.").tagName).toBe("P");
    fireEvent.click(screen.getByRole("button", { name: "Suggest Replacement" }));
    expect(documentText()).toBe("The rent was paid late.Rent came late. Fourteen days late.");
    expect(toastStore.get().map((toast) => toast.text)).toEqual(["Suggested in the document · Needs review"]);
    fireEvent.click(screen.getByRole("button", { name: "Accept" }));
    expect(documentText()).toBe("Rent came late. Fourteen days late.");
    await waitFor(() => expect(decisions()).toEqual([{ decision: "accept", override: "Checked the ledger." }]));
  });

  it("refuses a suggestion whose selection changed, and inserts nothing when every passage is flagged without a reason", async () => {
    aiAnswer = rewriteReply;
    mount();
    selectAll();
    fireEvent.click(screen.getByRole("button", { name: "Propose" }));
    await screen.findByText("Proposal · Needs review");
    act(() => {
      editor.view.dispatch(editor.state.tr.insertText("X", 2));
    });
    fireEvent.click(screen.getByRole("button", { name: "Suggest Replacement" }));
    expect(screen.getByRole("alert").textContent).toBe("The text changed since you asked. Select it and ask again.");
    expect(documentText()).toBe("TXhe rent was paid late.");

    aiAnswer = { ...rewriteReply, segments: [rewriteReply.segments[1]] };
    selectAll();
    fireEvent.click(screen.getByRole("button", { name: "Propose" }));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    fireEvent.click(await screen.findByRole("button", { name: "Suggest Replacement" }));
    expect(screen.getByRole("alert").textContent).toBe("Every passage failed a check. Give a reason to insert them anyway.");
    fireEvent.click(screen.getByRole("button", { name: "Discard" }));
    await waitFor(() => expect(decisions()).toEqual([{ decision: "reject" }]));
  });

  it("cannot suggest a proposal whose every passage cites law, even with a reason", async () => {
    aiAnswer = { ...rewriteReply, segments: [{ text: "Under Smith v. Jones…", violations: [{ rule: "No legal authorities", message: "Cites a case." }] }] };
    mount();
    selectAll();
    fireEvent.click(screen.getByRole("button", { name: "Propose" }));
    expect(((await screen.findByRole("button", { name: "Suggest Replacement" })) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Cites a case.")).toBeTruthy();
  });

  it("lists deep-search results with their relation and cites one at the cursor", async () => {
    searchAnswer = {
      results: [
        { evidenceId: "ev-1", snapshot: { code: "HFS-001", title: "Ledger" }, relation: "supports", reason: "Shows the payments." },
        { evidenceId: "ev-2", snapshot: { code: "HFS-002", title: "Letter" }, relation: "mentions", reason: "Names the lot." },
      ],
      missing: ["No bank records."],
    };
    mount();
    fireEvent.click(screen.getByLabelText("Deep Search"));
    fireEvent.change(screen.getByPlaceholderText("What to find"), { target: { value: "  late rent  " } });
    fireEvent.click(screen.getByRole("button", { name: "Search" }));
    await screen.findByText("Shows the payments.");
    expect(shell.requests.find((call) => call.path === `${docPath}/deep-search`)?.body).toEqual({ query: "late rent" });
    expect(["Supports", "Related", "No bank records."].map((text) => screen.getByText(text).textContent)).toHaveLength(3);
    fireEvent.click(screen.getAllByRole("button", { name: "Cite" })[0]);
    const cited: string[] = [];
    editor.state.doc.descendants((node) => void (node.type.name === "evidenceCite" && cited.push(node.attrs.evidenceId)));
    expect(cited).toEqual(["ev-1"]);
  });
});
