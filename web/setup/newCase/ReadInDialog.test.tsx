import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { toastStore, type AreaContext } from "../../shell";
import { giveElementsAViewport } from "../../shell/testing/layout";
import { deferred, installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import { ProposalReview, reviewLinesPerFrame } from "./ProposalReview";
import { ReadInDialog } from "./ReadInDialog";
import type { Proposal } from "./reading";
import { addedLabel, drawnPerList, initialSelection, picksFrom, reviewDrawOrder, reviewOffer, selectedCount } from "./review";

const ctx = { matterId: "m 1" } as AreaContext;
const row = (id: string, code: string, title: string, mimeType = "application/pdf") => ({ id, code, title, mimeType, dateCreated: "2024-03-02T10:00:00Z" });
const evidence = [
  row("e1", "HAR-0001", "Engagement letter"),
  row("e2", "HAR-0002", "Complaint"),
  row("e3", "HAR-0003", "Photo", "image/jpeg"),
  row("e4", "HAR-0004", "Amended complaint", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
];

const proposal = {
  parties: [
    { name: "Harlow Freight LLC", role: "PLAINTIFF", kind: "ENTITY" },
    { name: "Dana Brennick", role: "DEFENDANT", kind: "INDIVIDUAL" },
  ],
  counts: [{ number: 1, title: "Breach of contract", against: ["Dana Brennick"], elements: [{ title: "A contract", paragraphs: [4, 5, 6, 7] }, { title: "Damages", paragraphs: [] }] }],
  people: [{ fullName: "Ola Weir", role: "Dispatcher" }],
  facts: [
    { statement: "Harlow shipped the goods.", paragraphs: [4] },
    { statement: "Brennick never paid.", paragraphs: [5] },
  ],
  dates: [{ title: "Goods shipped", iso: "2023-05-04", display: "May 4, 2023", paragraphs: [4] }],
};

// The sheet draws only the paragraphs in view.
giveElementsAViewport();

let shell: FakeBridge | undefined;
let closed = 0;

beforeEach(() => {
  closed = 0;
  toastStore.set([]);
  // Steps follow one another on every tick, so a reading takes a few ticks.
  vi.spyOn(window, "matchMedia").mockImplementation((query: string) => ({ matches: query.includes("reduce"), media: query }) as MediaQueryList);
});
afterEach(() => {
  cleanup();
  shell?.uninstall();
  vi.restoreAllMocks();
});

/** A review-mode reading that sends its events at once; `done` is the "done" data. */
function reading(done: Record<string, unknown>) {
  return (args: Record<string, unknown>) => {
    const send = (event: string, data: unknown) => shell!.fire("stream", { id: args.id, event, data });
    send("parsed", { paragraphs: [4, 5, 6].map((n) => ({ n, text: `Paragraph ${n}.` })), headings: [], money: [] });
    send("part", { type: "party", name: "Harlow Freight LLC", role: "PLAINTIFF" });
    send("done", done);
    send("end", null);
    return null;
  };
}

function open(props: { document?: { evidenceId: string; title: string } | null; canUpload?: boolean } = {}, commands: Record<string, unknown> = {}, routes: Record<string, unknown> = {}) {
  shell = installDemoShell(
    { "POST /api/v1/matters/m%201/ingestions/ing-1/apply": { ingestionId: "ing-1" }, ...routes } as never,
    { commands: { api_stream: reading({ ingestionId: "ing-1", proposal, referenced: [{ title: "Master agreement", paragraph: 4 }] }), ...commands } as never },
  );
  const view = renderWindow(
    <ReadInDialog ctx={ctx} document={props.document ?? null} evidence={evidence} canUpload={props.canUpload ?? true} onClose={() => closed++} />,
  );
  return view;
}

const toasts = () => toastStore.get().map((toast) => toast.text);
const toReview = () => screen.findByRole("button", { name: "Add to Case" }, { timeout: 3000 });

describe("choosing the pleading", () => {
  it("lists the case's PDF and Word documents, filters them, and reads the one picked by keys in review mode", async () => {
    open();
    const list = screen.getByRole("listbox", { name: "Documents" });
    expect(within(list).getAllByRole("option").map((option) => option.textContent)).toEqual([
      expect.stringContaining("HAR-0001Engagement letter"),
      expect.stringContaining("HAR-0002Complaint"),
      expect.stringContaining("HAR-0004Amended complaint"),
    ]);
    const filter = screen.getByPlaceholderText("Filter PDF and Word documents");
    expect(filter).toHaveFocus();
    await userEvent.type(filter, "  COMPLAINT ");
    expect(within(list).getAllByRole("option")).toHaveLength(2);
    await userEvent.keyboard("{ArrowUp}{ArrowDown}{ArrowDown}{ArrowUp}{Enter}");
    expect(screen.getByRole("dialog", { name: "Read In a Pleading" })).toHaveTextContent("Read In a Pleading — HAR-0002 · Complaint");
    expect(shell!.invocations("api_stream")[0]).toMatchObject({ path: "/api/v1/matters/m%201/evidence/e2/read?mode=review", body: {} });
    expect(screen.getByRole("button", { name: "Review" })).toBeDisabled();
    await toReview();
  });

  it("shows the empty list and still offers a file; the scrim closes only here", async () => {
    open({}, {}, {});
    await userEvent.type(screen.getByRole("textbox"), "nothing like it");
    expect(screen.getByText("No PDF or Word documents")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Choose File…" })).toBeEnabled();
    fireEvent.mouseDown(document.querySelector(".readin-scrim")!);
    expect(closed).toBe(1);
    cleanup();
    shell!.uninstall();
    open({ canUpload: false });
    expect(screen.queryByRole("button", { name: "Choose File…" })).toBeNull();
  });

  it("saves a chosen file into the case and reads the evidence the service names, refreshing the evidence list", async () => {
    const saved = deferred();
    const view = open({}, {
      api_upload: (args: Record<string, unknown>) => {
        shell!.fire("upload", { id: args.id, stage: "sending", sent: 1, total: 4 });
        shell!.fire("upload", { id: "someone-else", stage: "sending", sent: 4, total: 4 });
        return saved.promise;
      },
    });
    const invalidated = vi.spyOn(view.client, "invalidateQueries");
    shell!.answerOp("dialog.open", "C:\\Cases\\Harlow\\complaint.pdf");
    await userEvent.click(screen.getByRole("button", { name: "Choose File…" }));
    expect(await screen.findAllByText("Saving the pleading · 25%")).not.toHaveLength(0);
    expect(shell!.operations("dialog.open")[0]).toMatchObject({ multiple: false, filters: [{ name: "Pleading", extensions: ["pdf", "docx", "doc"] }] });
    expect(screen.getByRole("dialog")).toHaveTextContent("— complaint.pdf");
    expect(shell!.invocations("api_upload")[0]).toMatchObject({ matterId: "m 1", file: "C:\\Cases\\Harlow\\complaint.pdf", fields: { custodian: null, source: null } });
    // The case already held the same file: that evidence is read.
    await act(async () => saved.resolve({ code: "HAR-0002", duplicateOf: "e2" }));
    await waitFor(() => expect(shell!.invocations("api_stream")).toHaveLength(1));
    expect(shell!.invocations("api_stream")[0].path).toBe("/api/v1/matters/m%201/evidence/e2/read?mode=review");
    expect(invalidated).toHaveBeenCalledWith({ queryKey: ["evidence", "m 1"] });
    expect(screen.getByRole("dialog")).toHaveTextContent("— HAR-0002");
  });

  it("says so when the system's file dialog fails, and stays on the list", async () => {
    open();
    shell!.answerOp("dialog.open", { $reject: "The portal isn't running." });
    await userEvent.click(screen.getByRole("button", { name: "Choose File…" }));
    await waitFor(() => expect(toasts()).toEqual(["The file couldn’t be chosen. The portal isn't running."]));
    expect(screen.getByRole("listbox", { name: "Documents" })).toBeInTheDocument();
    expect(shell!.invocations("api_upload")).toEqual([]);
  });

  it.each([
    ["an upload that fails", { api_upload: { $reject: { status: 0, code: "too_large", message: "Files over 100 MB can't be added." } } }, "Files over 100 MB can't be added."],
    ["an upload failure without a message", { api_upload: { $reject: { status: 500, code: "server_error" } } }, "The pleading couldn’t be saved."],
  ])("stops the reading for %s", async (_name, commands, message) => {
    open({}, commands);
    shell!.answerOp("dialog.open", "/cases/complaint.pdf");
    await userEvent.click(screen.getByRole("button", { name: "Choose File…" }));
    expect(await screen.findByText("The reading stopped")).toBeInTheDocument();
    expect(screen.getByText(message)).toBeInTheDocument();
    expect(shell!.invocations("api_stream")).toEqual([]);
  });
});

describe("the review", () => {
  it("starts at once with the given document, all selected; the filed text carries the referenced documents", async () => {
    open({ document: { evidenceId: "e2", title: "HAR-0002 · Complaint" } });
    expect(shell!.invocations("api_stream")[0].path).toBe("/api/v1/matters/m%201/evidence/e2/read?mode=review");
    await toReview();
    // details, filed text, one referenced document, 1 claim, 2 allegations, 2 parties, 1 person, 1 date
    expect(screen.getByText("10 selected")).toBeInTheDocument();
    expect(screen.getByText("Claims · 1 of 1")).toBeInTheDocument();
    expect(screen.getByText("¶4 ¶5 ¶6")).toBeInTheDocument();
    expect(screen.getByText("No ¶")).toBeInTheDocument();
    expect(within(screen.getByRole("region", { name: "Parties" })).getByText("Plaintiff")).toBeInTheDocument();

    await userEvent.click(screen.getByRole("checkbox", { name: "Filed text · 3 paragraphs" }));
    const referenced = screen.getByRole("checkbox", { name: "Documents it refers to · 1" });
    expect(referenced).toBeDisabled();
    expect(referenced).not.toBeChecked();
    expect(screen.getByText("8 selected")).toBeInTheDocument();

    const allAllegations = screen.getByRole("checkbox", { name: "All Allegations" }) as HTMLInputElement;
    await userEvent.click(screen.getByRole("checkbox", { name: "Brennick never paid." }));
    expect(allAllegations.indeterminate).toBe(true);
    expect(screen.getByText("Allegations · 1 of 2")).toBeInTheDocument();
    await userEvent.click(allAllegations);
    expect(screen.getByText("Allegations · 2 of 2")).toBeInTheDocument();
  });

  it("applies the picks once, toasts what was added, invalidates every query and closes", async () => {
    const view = open({ document: { evidenceId: "e2", title: "HAR-0002 · Complaint" } });
    const invalidated = vi.spyOn(view.client, "invalidateQueries");
    await toReview();
    await userEvent.click(screen.getByRole("checkbox", { name: "All Parties" }));
    await userEvent.click(screen.getByRole("checkbox", { name: /Goods shipped/ }));
    await userEvent.click(screen.getByRole("button", { name: "Add to Case" }));
    await waitFor(() => expect(closed).toBe(1));
    const sent = shell!.invocations("api_request").find((args) => args.method === "POST");
    expect(sent).toMatchObject({ path: "/api/v1/matters/m%201/ingestions/ing-1/apply" });
    expect(sent?.body).toEqual({ picks: { caseDetails: true, pleading: true, referenced: true, parties: [], counts: [1], people: ["Ola Weir"], facts: [0, 1], dates: [] } });
    expect(toasts()).toEqual(["Added 7 items from HAR-0002 · Complaint"]);
    expect(invalidated).toHaveBeenCalledWith();
  });

  it("stays open with the choices after a failed apply, and ignores Escape and the scrim while applying", async () => {
    const answer = deferred();
    open({ document: { evidenceId: "e2", title: "Complaint" } }, {}, { "POST /api/v1/matters/m%201/ingestions/ing-1/apply": () => answer.promise });
    await toReview();
    await userEvent.click(screen.getByRole("checkbox", { name: "Ola Weir" }));
    await userEvent.click(screen.getByRole("button", { name: "Add to Case" }));
    expect(screen.getByRole("button", { name: "Adding…" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Close" })).toBeDisabled();
    await userEvent.keyboard("{Escape}");
    fireEvent.mouseDown(document.querySelector(".readin-scrim")!);
    expect(closed).toBe(0);
    await act(async () => answer.reject({ status: 409, code: "conflict", message: "This reading was already applied or set aside." }));
    expect(await screen.findByRole("button", { name: "Add to Case" })).toBeEnabled();
    expect(toasts()).toEqual(["This reading was already applied or set aside."]);
    expect(screen.getByRole("checkbox", { name: "Ola Weir" })).not.toBeChecked();
    await userEvent.keyboard("{Escape}");
    expect(closed).toBe(1);
  });
});

describe("a long review", () => {
  const many = (n: number) => Array.from({ length: n }, (_, i) => i);
  const long: Proposal = {
    parties: many(20).map((i) => ({ name: `Party ${i}`, role: "PLAINTIFF", kind: "INDIVIDUAL" })),
    counts: many(10).map((i) => ({ number: i + 1, title: `Claim ${i + 1}`, against: ["Dana Brennick"], elements: [{ title: "An element", paragraphs: [i] }] })),
    people: [],
    facts: many(400).map((i) => ({ statement: `Allegation ${i}.`, paragraphs: [i + 1] })),
    dates: many(100).map((i) => ({ title: `Event ${i}`, iso: null, display: `Day ${i}`, paragraphs: [i] })),
  };
  const entries = () => document.querySelectorAll(".readin-review .readin-entry").length;

  it("draws the top of both columns first and the rest over the next frames, keeping a box clicked meanwhile", async () => {
    let applied: unknown = null;
    render(<ProposalReview proposal={long} paragraphs={3} referenced={0} busy={false} onApply={(picks) => (applied = picks)} onCancel={() => {}} />);
    // The first frame: every header and count, the pleading's boxes and about a screen of each column.
    expect(screen.getByText("Allegations · 400 of 400")).toBeInTheDocument();
    expect(screen.getByText("Dates · 100 of 100")).toBeInTheDocument();
    expect(screen.getByText("532 selected")).toBeInTheDocument();
    expect(screen.getByRole("checkbox", { name: "Party 19" })).toBeInTheDocument();
    expect(screen.getByRole("checkbox", { name: /Day 0 Event 0/ })).toBeInTheDocument();
    expect(entries()).toBeLessThan(2 * reviewLinesPerFrame.first);
    expect(screen.queryByRole("checkbox", { name: "Allegation 399." })).toBeNull();

    await userEvent.click(screen.getByRole("checkbox", { name: "Count 1" }));
    await userEvent.click(screen.getByRole("checkbox", { name: "All Dates" }));
    await waitFor(() => expect(entries()).toBe(2 + 10 + 400 + 20 + 100));
    expect(screen.getByRole("checkbox", { name: "Count 1" })).not.toBeChecked();
    expect(screen.getByRole("checkbox", { name: "Allegation 399." })).toBeChecked();
    expect(screen.getByRole("checkbox", { name: /Day 99 Event 99/ })).not.toBeChecked();
    await userEvent.click(screen.getByRole("checkbox", { name: "Allegation 0." }));
    expect(screen.getByText("Allegations · 399 of 400")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Add to Case" }));
    expect(applied).toMatchObject({ counts: many(9).map((i) => i + 2), facts: many(400).slice(1), dates: [] });
  });

  it("orders the entries by where they start in their column, both columns from the top", () => {
    const read = reviewOffer({ ingestionId: "i", proposal }, []).proposal;
    const order = reviewDrawOrder({ ...read, facts: [...read.facts, { statement: "A third.", paragraphs: [] }] });
    // Left: the pleading (5 lines), Claims' header (2), a claim of 2 + against + 2 elements, Allegations' header.
    // Right: Parties' header and 2 parties, People's header and 1 person, Dates' header and 1 date.
    expect(order.starts).toEqual([2, 3, 6, 7, 9, 14, 15, 16]);
    expect(order.lists).toEqual(["parties", "parties", "people", "counts", "dates", "facts", "facts", "facts"]);
    expect(drawnPerList(order, 5)).toEqual({ counts: 1, facts: 0, parties: 2, people: 1, dates: 1 });
  });
});

describe("review rules", () => {
  const offer = reviewOffer({ ingestionId: "i", proposal, referenced: [{}, {}] }, []);

  it("counts and picks what stays selected", () => {
    const all = initialSelection(offer.proposal, 3);
    expect(selectedCount(all, offer.proposal, offer.referenced)).toBe(11);
    const cleared = { ...all, caseDetails: false, pleading: false, counts: new Set<number>(), facts: new Set<number>(), parties: new Set<string>(), people: new Set<string>(), dates: new Set<number>() };
    expect(selectedCount(cleared, offer.proposal, offer.referenced)).toBe(0);
    expect(picksFrom({ ...all, pleading: false }, offer.proposal)).toMatchObject({ pleading: false, referenced: false, counts: [1], facts: [0, 1] });
    // Without paragraphs the filed text starts off.
    expect(initialSelection(offer.proposal, 0).pleading).toBe(false);
  });

  it("falls back to the findings when the service sent no proposal", () => {
    const parts = [
      { type: "count", index: 0, number: null, title: "Fraud" },
      { type: "element", count: 0, title: "A false statement", paragraphs: [9] },
      { type: "element", count: 5, title: "Unknown count", paragraphs: [1] },
    ];
    expect(reviewOffer({ ingestionId: "i" }, parts)).toEqual({
      ingestionId: "i",
      referenced: 0,
      proposal: { parties: [], people: [], facts: [], dates: [], counts: [{ number: 1, title: "Fraud", against: [], elements: [{ title: "A false statement", paragraphs: [9] }] }] },
    });
  });

  it.each([
    [1, "Complaint", "Added 1 item from Complaint"],
    [4, null, "Added 4 items from the pleading"],
  ])("labels %i applied item(s)", (count, title, label) => {
    expect(addedLabel(count, title)).toBe(label);
  });
});
