import { QueryClient } from "@tanstack/react-query";
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import type { Suggestion } from "../../model/assistant";
import { testAreaContext } from "../../shell/testing/areaContext";
import { giveElementsAViewport } from "../../shell/testing/layout";
import { harrow, installDemoShell, renderWindow, testQueryClient, demoRoutes } from "../../shell/testing/windowFixtures";
import { answerCharactersPerFrame, applyPolls, AskAiPanel } from "./AskAiPanel";
import { refreshesAfterDecision, suggestionMatches } from "./review";
import { decisionTargets, ReviewQueue, reviewMenu } from "./ReviewQueue";

giveElementsAViewport();

let shell: FakeBridge;
afterEach(() => {
  cleanup();
  shell?.uninstall();
  vi.useRealTimers();
});

const suggestion = (id: string, held: boolean): Suggestion =>
  ({
    id,
    agent: "TIMELINE",
    kind: "TIMELINE_EVENT",
    title: `Suggestion ${id}`,
    rationale: null,
    citations: [],
    evidenceId: null,
    held: held ? { at: "2026-12-01T00:00:00Z", note: "ask Dana" } : null,
    createdAt: "2026-12-01T00:00:00Z",
  }) as unknown as Suggestion;

describe("deciding suggestions", () => {
  it("accepts only the unheld of a mixed selection and rejects them all", () => {
    const chosen = [suggestion("a", true), suggestion("b", true), suggestion("c", false)];
    expect(decisionTargets(chosen).accept.map((s) => s.id)).toEqual(["c"]);
    const decide = vi.fn();
    const [accept, reject] = reviewMenu(chosen, decide) as { label: string; shortcut?: string; disabled?: boolean; onSelect: () => void }[];
    expect([accept.label, accept.disabled, reject.label]).toEqual(["Accept 3", false, "Reject 3"]);
    expect(accept.shortcut).toBe("Ctrl+↵");
    reject.onSelect();
    expect(decide.mock.calls[0][0]).toHaveLength(3);
    expect((reviewMenu([suggestion("a", true)], decide)[0] as { disabled?: boolean }).disabled).toBe(true);
  });

  it.each([
    ["timeline event", true],
    ["Timeline", true],
    ["landlord", true],
    ["a,timeline", false],
    ["deposition", false],
  ])("the filter %j matches the fields as shown, each on its own: %s", (filter, kept) => {
    const row = { ...suggestion("a", false), rationale: "The landlord wrote first." };
    expect(suggestionMatches(filter, row)).toBe(kept);
  });

  it("refreshes every query after a decision but the user and the list of cases", () => {
    expect([["review", "m"], ["matter", "m"], ["me"], ["matters"], ["claims", "facts", "m"], ["reviewers"]].map(refreshesAfterDecision)).toEqual([
      false,
      false,
      false,
      false,
      true,
      true,
    ]);
  });

  it("accepts from the toolbar and reopens on Undo; a failed queue read says so", async () => {
    const decided: string[] = [];
    shell = installDemoShell(
      demoRoutes({
        [`GET /api/v1/matters/${harrow.id}/suggestions`]: { items: [suggestion("s1", false), suggestion("s2", true)], nextCursor: null, total: 2 },
        [`POST /api/v1/matters/${harrow.id}/suggestions/s1/accept`]: () => decided.push("accept s1") && {},
        [`POST /api/v1/matters/${harrow.id}/suggestions/s1/reopen`]: () => decided.push("reopen s1") && {},
      }),
    );
    const ctx = testAreaContext({ matterId: harrow.id, capabilities: ["suggestion.review"] });
    renderWindow(<ReviewQueue ctx={ctx} />);
    fireEvent.mouseDown(await screen.findByText("Suggestion s1"));
    // The toolbar's button; the inspector has its own.
    fireEvent.click(screen.getAllByRole("button", { name: "Accept" })[0]);
    await waitFor(() => expect(decided).toEqual(["accept s1"]));
    const { undoLast } = await import("../../shell/kit");
    await act(() => undoLast());
    expect(decided).toEqual(["accept s1", "reopen s1"]);
    shell.uninstall();

    shell = installDemoShell(demoRoutes());
    renderWindow(<ReviewQueue ctx={ctx} />);
    expect(await screen.findByText("The review queue could not be read.")).toBeInTheDocument();
  });
});

describe("the agents' runs", () => {
  const job = (id: string, status: string, found = 0) => ({ id, agent: "TIMELINE", status, found }) as never;

  it("takes a changed status, reports each finish once and never moves a finished run back", () => {
    const first = applyPolls([job("a", "RUNNING"), job("b", "QUEUED")], [job("a", "DONE", 3), job("b", "DONE", 1)]);
    expect(first.finished.map((run) => run.id)).toEqual(["a", "b"]);
    const late = applyPolls(first.runs, [job("a", "RUNNING")]);
    expect(late.runs[0]).toMatchObject({ status: "DONE", found: 3 });
    expect(late.finished).toEqual([]);
  });
});

describe("the Ask AI panel", () => {
  it("asks, shows the drafts and the answer, and a chip opens its item", async () => {
    shell = installDemoShell(demoRoutes(), { commands: { api_stream: null } });
    const ctx = testAreaContext({ matterId: harrow.id, capabilities: ["ai.query"] });
    const client: QueryClient = testQueryClient();
    renderWindow(<AskAiPanel ctx={ctx} focus={null} pendingQuestion={null} onPendingUsed={() => {}} onClose={() => {}} />, { client });
    const box = screen.getByRole("textbox", { name: "Ask about this case" });
    fireEvent.change(box, { target: { value: "Who signed the order?" } });
    fireEvent.keyDown(box, { key: "Enter" });
    await waitFor(() => expect(shell.invocations("api_stream")).toHaveLength(1));
    const id = shell.invocations("api_stream")[0].id;
    act(() => shell.fire("stream", { id, event: "draft", data: { type: "draft", texts: ["Bell signed it (E:abcd"] } }));
    expect(await screen.findByText("Bell signed it")).toBeInTheDocument();
    act(() =>
      shell.fire("stream", {
        id,
        event: "answer",
        data: { segments: [{ text: "Bell signed it E:abcd1234ef.", citations: [{ kind: "EVIDENCE", id: "abcd1234ef", label: "HFS-0001" }] }] },
      }),
    );
    fireEvent.click(await screen.findByRole("button", { name: "HFS-0001" }));
    expect(ctx.openItem).toHaveBeenCalledWith("evidence", "abcd1234ef", "HFS-0001");
    act(() => shell.fire("stream", { id, event: "end", data: null }));
    expect(screen.getByText("AI answer · needs review")).toBeInTheDocument();
  });

  it("draws a long answer a stretch a frame, its chips and actions once all of it is in", async () => {
    shell = installDemoShell(demoRoutes(), { commands: { api_stream: null } });
    renderWindow(<AskAiPanel ctx={testAreaContext({ matterId: harrow.id })} focus={null} pendingQuestion="What ran hot?" onPendingUsed={() => {}} onClose={() => {}} />);
    await waitFor(() => expect(shell.invocations("api_stream")).toHaveLength(1));
    const paragraph = (n: number) => `Paragraph ${n} says line 3 ran hot (E:evhfs${String(n).padStart(4, "0")}). ${"The bearings were out of tolerance. ".repeat(27)}`;
    const text = Array.from({ length: 40 }, (_, n) => paragraph(n + 1)).join("\n");
    const sources = Array.from({ length: 40 }, (_, n) => ({ handle: `E:evhfs${String(n + 1).padStart(4, "0")}`, id: `ev${n + 1}`, kind: "EVIDENCE", label: `HFS-${n + 1}` }));
    const id = shell.invocations("api_stream")[0].id;
    act(() => shell.fire("stream", { id, event: "answer", data: { segments: [{ text, trust: { status: "VERIFIED" } }], sources, followUps: ["And line 4?"] } }));
    const drawn = () => document.querySelectorAll(".ai-a p").length;
    await waitFor(() => expect(drawn()).toBeGreaterThan(0));
    // No more than two frames' worth of characters at first (the paragraphs are alike).
    expect(drawn()).toBeLessThanOrEqual(Math.ceil((1.5 * answerCharactersPerFrame) / (text.length / 40)));
    expect(screen.queryByText("AI answer · needs review")).toBeNull();
    expect(screen.queryByText("Quotes and figures checked")).toBeNull();
    await waitFor(() => expect(drawn()).toBe(40));
    expect(screen.getByRole("button", { name: "HFS-40" })).toBeInTheDocument();
    expect(screen.getByText("AI answer · needs review")).toBeInTheDocument();
    expect(screen.getByText("Quotes and figures checked")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "And line 4?" })).toBeInTheDocument();
  });

  it("keeps a question handed over while one is in flight until the panel is free", async () => {
    shell = installDemoShell(demoRoutes(), { commands: { api_stream: null } });
    const ctx = testAreaContext({ matterId: harrow.id });
    const used = vi.fn();
    const props = { ctx, focus: null, onPendingUsed: used, onClose: () => {} };
    let hand: (question: string) => void = () => {};
    function Window() {
      const [pending, setPending] = useState<string | null>("First question?");
      hand = setPending;
      return <AskAiPanel {...props} pendingQuestion={pending} onPendingUsed={() => (used(), setPending(null))} />;
    }
    renderWindow(<Window />);
    await waitFor(() => expect(shell.invocations("api_stream")).toHaveLength(1));
    act(() => hand("Second question?"));
    await Promise.resolve();
    expect(shell.invocations("api_stream")).toHaveLength(1);
    const id = shell.invocations("api_stream")[0].id;
    act(() => shell.fire("stream", { id, event: "error", data: { error: "Quota used up." } }));
    expect(await screen.findByText("Quota used up.")).toBeInTheDocument();
    await waitFor(() => expect(shell.invocations("api_stream")).toHaveLength(2));
    expect((shell.invocations("api_stream")[1].body as { question: string }).question).toBe("Second question?");
  });
});
