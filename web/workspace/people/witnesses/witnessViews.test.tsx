import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "../../../bridge/testing";
import { modKeyLabel } from "../../../bridge";
import { testAreaContext } from "../../../shell/testing/areaContext";
import { deferred, demoRoutes, installDemoShell, renderWindow } from "../../../shell/testing/windowFixtures";
import { witnessListMenu } from "./witnessMenus";
import { WitnessesArea } from "./WitnessesArea";
import { WitnessItem } from "./WitnessItem";

const base = "/api/v1/matters/m-harrow";
let shell: FakeBridge | null = null;
afterEach(() => {
  cleanup();
  shell?.uninstall();
  shell = null;
});

const row = { id: "w1", fullName: "Ada Calder" };
const labels = (items: ReturnType<typeof witnessListMenu>) => items.map((item) => (item === "sep" ? "—" : `${item.label}${item.shortcut ? ` ${item.shortcut}` : ""}`));
const handlers = { edit: () => undefined, designate: () => undefined };

describe("witness list menu", () => {
  it.each([
    [[], false, ["Copy Name"]],
    [["person.edit"], true, ["Copy Name"]],
    [["person.edit", "witness.designate"], false, ["Edit Profile…", "Designate…", "—", "Copy Name"]],
    [["assistant.panel"], true, [`Ask AI About This ${modKeyLabel}J`, "—", "Copy Name"]],
  ])("capabilities %j, read only %s", (capabilities, readOnly, expected) => {
    expect(labels(witnessListMenu(testAreaContext({ capabilities, readOnly }), [row], handlers))).toEqual(expected);
  });

  it("offers only copying for several rows, and Ctrl+J here", () => {
    const ctx = testAreaContext({ capabilities: ["person.edit", "witness.designate", "assistant.panel"] });
    expect(labels(witnessListMenu(ctx, [row, { id: "w2", fullName: "Bo Reyes" }], handlers))).toEqual(["Copy 2 Names"]);
    expect(modKeyLabel).toBe("Ctrl+");
  });
});

const witnessReply = (id: string, fullName: string) => ({ id, fullName, stance: "ADVERSE", disclosureStatus: "BOTH", version: "1", questions: [], interviews: null });

describe("witness views", () => {
  it("offers no edit on a closed case", async () => {
    shell = installDemoShell(
      demoRoutes({
        [`GET ${base}/witnesses`]: { items: [{ id: "w1", fullName: "Ada Calder", stance: "CLIENT" }], total: 1 },
        [`GET ${base}/witnesses/w1`]: witnessReply("w1", "Ada Calder"),
      }),
    );
    const ctx = testAreaContext({ capabilities: ["person.edit", "witness.designate"], readOnly: true });
    renderWindow(<WitnessesArea ctx={ctx} />);
    await waitFor(() => expect(ctx.setStatus).toHaveBeenCalledWith("1 witness"));
    expect(screen.queryByRole("button", { name: "Add Witness" })).toBeNull();
    renderWindow(<WitnessItem ctx={ctx} id="w1" mode="tab" />);
    expect(await screen.findByRole("heading", { name: "Ada Calder" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Edit" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Designate" })).toBeNull();
    expect(screen.queryByRole("tab", { name: /Interview/ })).toBeNull();
    expect(screen.getByRole("tab", { name: /Questions/ })).toBeInTheDocument();
  });

  it("shows a wrongly shaped list reply as a failure with Try Again, not as an empty list", async () => {
    let reply: unknown = { witnesses: [] };
    shell = installDemoShell(demoRoutes({ [`GET ${base}/witnesses`]: () => reply }));
    const ctx = testAreaContext({ capabilities: [] });
    renderWindow(<WitnessesArea ctx={ctx} />);
    expect((await screen.findByRole("alert")).textContent).toContain("The server’s answer couldn’t be read.");
    expect(screen.queryByText("No witnesses yet")).toBeNull();
    reply = { items: [{ id: "w1", fullName: "Ada Calder", stance: "CLIENT" }], total: 1 };
    fireEvent.click(screen.getByRole("button", { name: "Try Again" }));
    await waitFor(() => expect(ctx.setStatus).toHaveBeenCalledWith("1 witness"));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
  });

  it("shows “Opening…” until the record asked for has arrived", async () => {
    const second = deferred();
    shell = installDemoShell(
      demoRoutes({
        [`GET ${base}/witnesses/w1`]: witnessReply("w1", "Ada Calder"),
        [`GET ${base}/witnesses/w2`]: () => second.promise,
      }),
    );
    const ctx = testAreaContext();
    let show: (id: string) => void = () => undefined;
    function Switcher() {
      const [id, setId] = useState("w1");
      show = setId;
      return <WitnessItem ctx={ctx} id={id} mode="window" />;
    }
    renderWindow(<Switcher />);
    expect(await screen.findByRole("heading", { name: "Ada Calder" })).toBeInTheDocument();
    act(() => show("w2"));
    expect(screen.getByText("Opening…")).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "Ada Calder" })).toBeNull();
    await act(async () => second.resolve(witnessReply("w2", "Bo Reyes")));
    await waitFor(() => expect(screen.getByRole("heading", { name: "Bo Reyes" })).toBeInTheDocument());
  });
});
