import { act, cleanup, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../bridge/testing";
import { toastStore } from "../../../shell";
import { testAreaContext } from "../../../shell/testing/areaContext";
import { deferred, demoRoutes, installDemoShell, renderWindow } from "../../../shell/testing/windowFixtures";
import type { people } from "../../../model";
import { PersonItem } from "../people/PersonItem";
import { affidavitActions, isReviewable } from "./affidavitActions";
import { affidavitListMenu } from "./AffidavitsArea";
import { AffidavitItem } from "./AffidavitItem";

let shell: FakeBridge | null = null;
afterEach(() => {
  cleanup();
  shell?.uninstall();
  shell = null;
});

const row = (status: string, extra: Partial<people.AffidavitSummary> = {}) =>
  ({ id: "a1", title: "Keefe declaration", witnessId: "w1", witnessName: "Tom Keefe", status, submittedAt: null, words: 10, reviewedBy: null, updatedAt: "", ...extra }) as people.AffidavitSummary;

describe("review", () => {
  it.each([
    ["REVIEWING", "Keep paragraph 3", { decision: "REVIEWING", reviewNote: "Keep paragraph 3" }, "Marked Keefe declaration under review"],
    ["REVIEWING", undefined, { decision: "REVIEWING" }, "Marked Keefe declaration under review"],
    ["ACCEPT", undefined, { decision: "ACCEPT" }, "Accepted Keefe declaration"],
    ["RETURN", "Cite the log", { decision: "RETURN", reviewNote: "Cite the log" }, "Returned Keefe declaration"],
  ] as const)("%s with note %j sends %j", async (decision, note, body, toast) => {
    shell = installFakeBridge({ commands: { api_request: {} } });
    const refresh = vi.fn();
    expect(await affidavitActions("m1", refresh).review(row("SUBMITTED"), decision, note)).toBe(true);
    expect(shell.invocations("api_request")).toEqual([{ method: "POST", path: "/api/v1/matters/m1/affidavits/a1/review", body }]);
    expect(toastStore.get().at(-1)?.text).toBe(toast);
    expect(refresh).toHaveBeenCalledOnce();
  });

  const labels = (status: string, capabilities = ["affidavit.review"], readOnly = false) =>
    affidavitListMenu(testAreaContext({ capabilities, readOnly }), [row(status)], { startReview: vi.fn(), accept: vi.fn(), giveBack: vi.fn() }).map((item) =>
      item === "sep" ? "—" : item.label,
    );

  it.each([
    ["SUBMITTED", ["Start Review", "Accept…", "Return to Witness…", "—", "Open Witness"]],
    ["UNDER_REVIEW", ["Accept…", "Return to Witness…", "—", "Open Witness"]],
    ["RETURNED_FOR_REVISION", ["Accept…", "Return to Witness…", "—", "Open Witness"]],
    ["ACCEPTED", ["Return to Witness…", "—", "Open Witness"]],
    ["DRAFT", ["Open Witness"]],
    ["SIGNED", ["Open Witness"]],
  ])("menu of a %s statement", (status, expected) => {
    expect(isReviewable({ status: status as people.AffidavitStatus })).toBe(status !== "DRAFT" && status !== "SIGNED");
    expect(labels(status)).toEqual(expected);
  });

  it("offers no decision without the capability or on a closed case, and nothing for several rows", () => {
    expect(labels("SUBMITTED", [])).toEqual(["Open Witness"]);
    expect(labels("SUBMITTED", ["affidavit.review"], true)).toEqual(["Open Witness"]);
    const ctx = testAreaContext({ capabilities: ["affidavit.review"] });
    expect(affidavitListMenu(ctx, [row("SUBMITTED"), row("SUBMITTED", { id: "a2" })], { startReview: vi.fn(), accept: vi.fn(), giveBack: vi.fn() })).toEqual([]);
  });
});

const base = "/api/v1/matters/m-harrow";

describe("item views", () => {
  it.each([
    ["affidavit", AffidavitItem, "affidavits", (id: string, name: string) => ({ id, title: name, status: "ACCEPTED", body: [], authorEmail: "t@x.example" })],
    ["person", PersonItem, "people", (id: string, name: string) => ({ id, fullName: name, identity: "VERIFIED", version: "1" })],
  ] as const)("the %s item shows “Opening…” until the record asked for has arrived", async (_kind, View, collection, reply) => {
    const second = deferred();
    shell = installDemoShell(
      demoRoutes({
        [`GET ${base}/${collection}/x1`]: reply("x1", "First record"),
        [`GET ${base}/${collection}/x2`]: () => second.promise,
        [`GET ${base}/people`]: { items: [], total: 0, parties: [] },
        [`GET ${base}/witnesses`]: { items: [], total: 0 },
      }),
    );
    let show: (id: string) => void = () => undefined;
    function Switcher() {
      const [id, setId] = useState("x1");
      show = setId;
      return <View ctx={testAreaContext()} id={id} mode="window" />;
    }
    renderWindow(<Switcher />);
    expect((await screen.findAllByText("First record")).length).toBeGreaterThan(0);
    act(() => show("x2"));
    expect(screen.getByText("Opening…")).toBeInTheDocument();
    await act(async () => second.resolve(reply("x2", "Second record")));
    await waitFor(() => expect(screen.getAllByText("Second record").length).toBeGreaterThan(0));
  });

  it("draws an unsigned accepted statement with nothing written yet", async () => {
    shell = installDemoShell(demoRoutes({ [`GET ${base}/affidavits/a1`]: { id: "a1", title: "Bell declaration", status: "ACCEPTED", body: [] } }));
    renderWindow(<AffidavitItem ctx={testAreaContext({ capabilities: ["affidavit.review"] })} id="a1" mode="window" />);
    expect(await screen.findByText("Nothing written yet.")).toBeInTheDocument();
    expect(screen.getByText("Unsigned · Accepted · awaiting signature")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Return" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Accept" })).toBeNull();
  });
});
