import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { undoLast } from "../../shell/kit";
import { paragraph } from "../editor/testing";
import { installComposerShell, type ComposerShell, type ServiceCall } from "../testing";
import { CommentsPanel } from "./CommentsPanel";
import { documentId, matterId, mountPanel, thread } from "./testing";
import type { CommentThreadRecord } from "../calls";

const base = `/api/v1/matters/${matterId}/composer/${documentId}/comments`;
let threads: CommentThreadRecord[];
let shell: ComposerShell;
let next: number;

// The service's side of the comment calls, kept in memory.
function respond(call: ServiceCall): unknown {
  const body = (call.body ?? {}) as Record<string, unknown>;
  const wire = (row: CommentThreadRecord) => ({ ...row, aiReview: null, assignee: null, visibleToClient: false });
  if (call.path === base && call.method === "GET") {
    return { status: "DRAFT", statusLabel: "Draft", revision: 4, trackChanges: false, filedAt: null, filedReference: null, comments: threads.map(wire), approvals: [], people: [] };
  }
  if (call.path === base && call.method === "POST") {
    const id = `c${next++}`;
    const author = { id: "u-ada", name: "Ada Quill" };
    if (body.parentId) {
      const parent = threads.find((row) => row.id === body.parentId)!;
      parent.replies.push({ id, body: String(body.body), author, createdAt: "2026-03-02T10:01:00Z" });
    } else {
      threads.push(thread(id, { body: String(body.body), blockId: body.blockId as string | null, quote: body.quote as string | null, author }));
    }
    return { id };
  }
  const id = decodeURIComponent(call.path.slice(base.length + 1));
  if (call.method === "DELETE") {
    threads = threads.filter((row) => row.id !== id).map((row) => ({ ...row, replies: row.replies.filter((reply) => reply.id !== id) }));
    return { ok: true };
  }
  if (call.method === "PATCH") {
    const row = threads.find((candidate) => candidate.id === id)!;
    row.resolvedAt = body.resolved ? "2026-03-02T10:02:00Z" : null;
    row.resolvedBy = body.resolved ? "Ada Quill" : null;
    return wire(row);
  }
  throw { status: 404, code: "not_found", message: "Not found." };
}

const writes = () => shell.requests.filter((call) => call.method !== "GET").map((call) => [call.method, call.path.slice(base.length), call.body]);
const section = () => screen.getByRole("region", { name: "Comments" });
const highlights = (editorDom: Element) => [...editorDom.querySelectorAll("[data-comment]")].map((element) => [element.classList[0], element.getAttribute("data-comment")]);

beforeEach(() => {
  next = 10;
  threads = [thread("c1", { quote: "the lease", body: "Which lease?\n<img src=x onerror=alert(1)>" })];
  shell = installComposerShell(respond, { matterId, folder: false });
});
afterEach(cleanup);

const content = [paragraph("We signed the lease in May.", { blockId: "b1" }), paragraph("Second paragraph.", { blockId: "b2" })];

describe("Comments", () => {
  it("anchors open threads, shows bodies as text, and resolves a thread that Undo reopens", async () => {
    const { editor } = mountPanel(CommentsPanel, { content, comments: structuredClone(threads) });
    expect(highlights(editor.view.dom)).toEqual([["composer-comment-hl", "c1"]]);
    const card = section().querySelector("[data-thread=c1]")!;
    expect(card.textContent).toContain("“the lease”");
    expect(card.querySelector(".composer-pn-message-body")!.textContent).toBe("Which lease?\n<img src=x onerror=alert(1)>");
    expect(card.querySelector("img")).toBeNull();

    fireEvent.click(within(section()).getByRole("button", { name: "Resolve" }));
    await waitFor(() => expect(within(section()).getByText("No open comments")).toBeTruthy());
    expect(writes()).toEqual([["PATCH", "/c1", { resolved: true }]]);
    expect(highlights(editor.view.dom)).toEqual([]);
    expect(section().querySelector(".composer-pn-count")!.textContent).toBe("0");

    fireEvent.click(within(section()).getByRole("button", { name: "Resolved" }));
    expect(within(section()).getByText(/^Resolved by Ada Quill · /)).toBeTruthy();

    await act(() => undoLast());
    await waitFor(() => expect(within(section()).getByText("None resolved")).toBeTruthy());
    expect(writes().at(-1)).toEqual(["PATCH", "/c1", { resolved: false }]);
    expect(highlights(editor.view.dom)).toEqual([["composer-comment-hl", "c1"]]);
  });

  it("adds a comment on the selected words, focuses it first, and Undo deletes it", async () => {
    const { editor } = mountPanel(CommentsPanel, { content, comments: structuredClone(threads) });
    act(() => {
      editor.commands.setTextSelection({ from: 15, to: 20 });
    });
    fireEvent.click(within(section()).getByRole("button", { name: "Comment" }));
    expect(within(section()).getByText("“lease”")).toBeTruthy();
    const addButton = within(section()).getByRole("button", { name: "Add Comment" }) as HTMLButtonElement;
    expect(addButton.disabled).toBe(true);
    const box = within(section()).getByPlaceholderText("Comment");
    fireEvent.change(box, { target: { value: "  Cite the lease.  " } });
    fireEvent.keyDown(box, { key: "Enter", ctrlKey: true });

    await waitFor(() => expect(section().querySelector("[data-thread=c10]")).toBeTruthy());
    expect(writes()).toEqual([["POST", "", { body: "Cite the lease.", blockId: "b1", quote: "lease", parentId: null }]]);
    expect(within(section()).queryByPlaceholderText("Comment")).toBeNull();
    const cards = [...section().querySelectorAll("[data-thread]")];
    expect(cards.map((card) => [card.getAttribute("data-thread"), card.classList.contains("focused")])).toEqual([
      ["c10", true],
      ["c1", false],
    ]);
    expect(editor.view.dom.querySelector(".composer-comment-hl.is-focused")?.getAttribute("data-comment")).toBe("c10");

    await act(() => undoLast());
    await waitFor(() => expect(section().querySelector("[data-thread=c10]")).toBeNull());
    expect(writes().at(-1)).toEqual(["DELETE", "/c10", {}]);
  });

  it("sends a reply with Ctrl+Enter and keeps it indented under the thread", async () => {
    mountPanel(CommentsPanel, { content, comments: structuredClone(threads) });
    const box = within(section()).getByPlaceholderText("Reply");
    expect(within(section()).queryByRole("button", { name: "Reply" })).toBeNull();
    fireEvent.change(box, { target: { value: "The May one." } });
    fireEvent.keyDown(box, { key: "Enter", ctrlKey: true });
    await waitFor(() => expect(section().querySelector(".composer-pn-reply")?.textContent).toContain("The May one."));
    expect(writes()).toEqual([["POST", "", { body: "The May one.", blockId: null, quote: null, parentId: "c1" }]]);
    expect((box as HTMLTextAreaElement).value).toBe("");
  });

  it("offers no writing without the capability or on a closed case, and pins a thread whose quote is gone", () => {
    const stale = [thread("c1", { quote: "words edited away" }), thread("c2", { blockId: "b2" })];
    const { editor } = mountPanel(CommentsPanel, { content, comments: stale, capabilities: ["composer.read", "composer.review"], ctx: { readOnly: true } });
    expect(within(section()).queryAllByRole("button", { name: /^(Comment|Resolve|Reply)$/ })).toEqual([]);
    expect(within(section()).queryByPlaceholderText("Reply")).toBeNull();
    expect(highlights(editor.view.dom)).toEqual([
      ["composer-comment-pin", "c1"],
      ["composer-comment-pin", "c2"],
    ]);
    cleanup();
    mountPanel(CommentsPanel, { content, comments: stale, capabilities: ["composer.read", "composer.review"] });
    expect(within(section()).getAllByRole("button", { name: "Resolve" })).toHaveLength(2);
  });

  it("focuses the thread whose anchor was pressed, back in the open list", () => {
    const both = [thread("c1", { quote: "the lease" }), thread("c2", { resolvedAt: "2026-03-02T09:00:00Z" }), thread("c3", { blockId: "b2" })];
    const { rehost } = mountPanel(CommentsPanel, { content, comments: both });
    fireEvent.click(within(section()).getByRole("button", { name: "Resolved" }));
    rehost({ openedComment: { id: "c3", press: 1 } });
    const cards = [...section().querySelectorAll("[data-thread]")];
    expect(cards.map((card) => [card.getAttribute("data-thread"), card.classList.contains("focused")])).toEqual([
      ["c3", true],
      ["c1", false],
    ]);
  });
});
