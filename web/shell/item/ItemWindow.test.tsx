import { act, cleanup, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { mergeAreaRegistries, type AreaContext, type ItemViewProps } from "../areas/registry";
import { closedMatter, deferred, demoRoutes, harrow, installDemoShell, renderWindow } from "../testing/windowFixtures";
import { ItemWindow } from "./ItemWindow";

let shell: FakeBridge;
const seen: AreaContext[] = [];

function AuditLog({ ctx, id, mode }: ItemViewProps) {
  seen.push(ctx);
  return (
    <div>
      <p>{`audit ${id} in ${mode} · ${ctx.readOnly ? "read-only" : "editable"} · ${ctx.can("evidence.upload") ? "may upload" : "may not upload"}`}</p>
      <button type="button" onClick={() => ctx.openItem("evidence", "e1", "HFS-0001")}>
        open evidence
      </button>
      <button type="button" onClick={() => ctx.askAi("Why?")}>
        ask
      </button>
    </div>
  );
}

const parts = { areas: mergeAreaRegistries({ reports: { items: { report: AuditLog, audit: AuditLog } } }), caseWindow: {} };

function open(kind: string, matterId = harrow.id, routes = demoRoutes()) {
  shell = installDemoShell(routes, { commands: { open_item: null }, ops: { "window.title": "Audit Log" } });
  return renderWindow(<ItemWindow matterId={matterId} kind={kind} id="log" />, { parts });
}

beforeEach(() => {
  seen.length = 0;
  vi.spyOn(document, "hasFocus").mockReturnValue(true);
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("ItemWindow", () => {
  it("shows the item's view at once, and the matter's name and rules once loaded", async () => {
    const reply = deferred();
    open("audit", harrow.id, demoRoutes({ [`GET /api/v1/matters/${harrow.id}`]: () => reply.promise }));
    expect(screen.getByText("audit log in window · editable · may not upload")).toBeInTheDocument();
    await act(async () => reply.resolve(harrow));
    expect(await screen.findByText("audit log in window · editable · may upload")).toBeInTheDocument();
    expect(screen.getByTestId("titlebar")).toHaveTextContent("Audit Log — Harrow Freight v. Calder");
  });

  it("gives a closed case's item readOnly", async () => {
    open("audit", closedMatter.id);
    expect(await screen.findByText(/read-only/)).toBeInTheDocument();
  });

  it("says it can’t open a kind no area knows", () => {
    open("memo");
    expect(screen.getByRole("alert")).toHaveTextContent("Can’t open this item");
  });

  it("opens linked items in windows of their own and keeps the assistant in the case window", async () => {
    open("audit");
    await userEvent.click(screen.getByRole("button", { name: "open evidence" }));
    expect(shell.invocations("open_item")).toEqual([{ matterId: harrow.id, kind: "evidence", id: "e1", title: "HFS-0001" }]);
    await userEvent.click(screen.getByRole("button", { name: "ask" }));
    expect(screen.getByTestId("notices")).toHaveTextContent("Ask AI is in the case window");
  });

  it("closes on Close Tab and flips the inspector from the menu", async () => {
    open("audit");
    expect(seen.at(-1)?.inspector).toBe(true);
    act(() => shell.fire("menu", "view.inspector"));
    expect(seen.at(-1)?.inspector).toBe(false);
    act(() => shell.fire("menu", "case.counts"));
    act(() => shell.fire("menu", "file.close_tab"));
    await waitFor(() => expect(shell.operations("window.close")).toHaveLength(1));
  });
});
