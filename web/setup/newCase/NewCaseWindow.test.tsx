import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { giveElementsAViewport } from "../../shell/testing/layout";
import { deferred, installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import { caseCreatedSentence } from "./HandEntryForm";
import { NewCaseWindow } from "./NewCaseWindow";

const firm = (id: string, name: string, canOpenCases = true) => ({ id, name, role: "OWNER", canOpenCases, empty: false, practiceAreas: [] });

const caption = (over: Record<string, unknown> = {}) => ({
  fields: { name: "Harlow v. Brennick", court: "D. Mass.", caseNumber: "1:24-cv-1", judge: "", plaintiffs: "Harlow Freight", defendants: "Brennick Mills", juryDemand: true },
  kind: "complaint",
  title: "Complaint",
  scanned: false,
  paragraphs: 42,
  counts: 3,
  ...over,
});

// The sheet draws only the paragraphs in view.
giveElementsAViewport();

let shell: FakeBridge | undefined;
afterEach(() => {
  cleanup();
  shell?.uninstall();
});

function start(routes: Record<string, unknown> = {}, commands: Record<string, unknown> = {}) {
  const created = { id: "m-new", name: "Harlow v. Brennick", caption: "", court: null, caseNumber: null, practiceArea: "LITIGATION", role: "OWNER", closedAt: null, firm: { id: "f1", name: "Wexley" } };
  shell = installDemoShell(
    {
      "GET /api/v1/firms": { items: [firm("f1", "Wexley & Rook LLP")], total: 1 },
      "POST /api/v1/firms/f1/matters": created,
      ...routes,
    } as never,
    { commands: { api_multipart: caption(), open_case: null, ...commands } as never },
  );
  renderWindow(<NewCaseWindow />);
  return shell;
}

const drop = (paths: string[]) => act(() => shell!.fire("drag-drop", { type: "drop", paths }));

describe("firms", () => {
  it.each([
    ["none able", { items: [firm("f1", "Wexley", false)], total: 1 }, "You can’t open cases"],
    ["a failed list", () => { throw { status: 500, code: "server", message: "Down." }; }, "Can’t reach Quorva Jyx"],
  ])("shows an empty state for %s", async (_name, reply, heading) => {
    start({ "GET /api/v1/firms": reply });
    expect(await screen.findByText(heading)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Close" })).toBeEnabled();
  });

  it("offers the firm choice only with several able firms, and reads the caption for the chosen one", async () => {
    start({ "GET /api/v1/firms": { items: [firm("f1", "Wexley"), firm("f2", "Rook"), firm("f3", "Closed", false)], total: 3 } });
    const choice = await screen.findByRole("combobox");
    expect(within(choice).getAllByRole("option").map((option) => option.textContent)).toEqual(["Wexley", "Rook"]);
    await userEvent.selectOptions(choice, "f2");
    drop(["/tmp/a.pdf"]);
    await screen.findByDisplayValue("Harlow Freight");
    expect(shell!.invocations("api_multipart")[0].path).toBe("/api/v1/firms/f2/caption");
  });
});

describe("pleading and details", () => {
  it("takes the first dropped file on the pleading stage only, and fills the details from its caption", async () => {
    start();
    await screen.findByText("Drop the Pleading Here");
    drop(["/cases/complaint.pdf", "/cases/other.pdf"]);
    expect(await screen.findByText("complaint.pdf")).toBeInTheDocument();
    expect(await screen.findByDisplayValue("Brennick Mills")).toBeInTheDocument();
    expect(screen.getByText("42 paragraphs")).toBeInTheDocument();
    expect(screen.getByText("3 counts")).toBeInTheDocument();
    drop(["/cases/late.pdf"]);
    expect(shell!.invocations("api_multipart").map((args) => args.file)).toEqual(["/cases/complaint.pdf"]);
    const next = screen.getByRole("button", { name: "Continue" });
    expect(next).toBeEnabled();
    await userEvent.clear(screen.getByDisplayValue("Harlow v. Brennick"));
    expect(next).toBeDisabled();
  });

  it.each([
    ["no numbered paragraphs", caption({ paragraphs: 0, counts: 0 }), "No numbered paragraphs found. Choose a complaint or petition."],
    ["a failed read", { $reject: { status: 0, code: "too_large", message: "Files over 100 MB can't be read." } }, "Files over 100 MB can't be read."],
  ])("shows %s in place of the form", async (_name, answer, problem) => {
    start({}, { api_multipart: answer });
    await screen.findByText("Drop the Pleading Here");
    drop(["/cases/notes.txt"]);
    expect(await screen.findByRole("alert")).toHaveTextContent(problem);
    expect(screen.queryByText("Plaintiffs")).toBeNull();
    expect(screen.getByRole("button", { name: "Continue" })).toBeDisabled();
  });

  it("goes on to the form for a scan with nothing found", async () => {
    start({}, { api_multipart: caption({ paragraphs: 0, counts: 0, scanned: true }) });
    await screen.findByText("Drop the Pleading Here");
    drop(["/cases/scan.png"]);
    expect(await screen.findByText("Scan")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("drops the caption of a file left behind by Back or replaced by another", async () => {
    const first = deferred();
    const second = deferred();
    const replies = [first.promise, second.promise];
    start({}, { api_multipart: () => replies.shift() });
    await screen.findByText("Drop the Pleading Here");
    drop(["/cases/first.pdf"]);
    await userEvent.click(await screen.findByRole("button", { name: "Back" }));
    drop(["/cases/second.pdf"]);
    await act(async () => first.resolve(caption({ fields: { ...caption().fields, plaintiffs: "From the first" } })));
    expect(screen.queryByDisplayValue("From the first")).toBeNull();
    expect(screen.getByText("Reading the caption")).toBeInTheDocument();
    await act(async () => second.resolve(caption()));
    expect(await screen.findByDisplayValue("Harlow Freight")).toBeInTheDocument();
  });
});

describe("reading the pleading", () => {
  async function toSide() {
    await screen.findByText("Drop the Pleading Here");
    drop(["/cases/complaint.pdf"]);
    await screen.findByDisplayValue("Harlow Freight");
    await userEvent.click(screen.getByRole("button", { name: "Continue" }));
    await userEvent.click(screen.getByRole("radio", { name: /Defendant/ }));
  }

  it("creates the matter with the side, and offers Open Case when the reading is cut", async () => {
    start({}, { api_upload: { id: "e1", code: "HAR-1" }, api_stream: { $reject: { status: 0, code: "network", message: "The connection dropped." } } });
    await toSide();
    await userEvent.click(screen.getByRole("button", { name: "Read the Pleading" }));
    expect(await screen.findByText("The connection dropped.")).toBeInTheDocument();
    expect(shell!.invocations("api_request").find((args) => args.method === "POST")?.body).toMatchObject({
      from: "pleading",
      side: "DEFENDANT",
      plaintiffs: "Harlow Freight",
      juryDemand: true,
    });
    expect(shell!.calls.some((call) => call.kind === "emit" && call.name === "matters-changed")).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "Open Case" }));
    await waitFor(() => expect(shell!.invocations("open_case")).toEqual([{ matterId: "m-new", title: "Harlow v. Brennick" }]));
    await waitFor(() => expect(shell!.operations("window.close")).toHaveLength(1));
  });

  it("shows the reading, then Your Case from its look, and opens the case", async () => {
    const look = { stats: { claims: 1, elements: 2, people: 3, dates: 4, allegations: 5, paragraphs: 6 }, sought: null, claims: [{ number: 1, title: "Breach", elements: [{ paragraphs: [2] }, { paragraphs: [] }], against: ["Brennick Mills"] }], look: [], money: [] };
    start({}, {
      api_upload: { id: "e1", code: "HAR-1" },
      api_stream: (args: Record<string, unknown>) => {
        const send = (event: string, data: unknown) => shell!.fire("stream", { id: args.id, event, data });
        send("parsed", { paragraphs: [{ n: 1, text: "The parties." }], headings: [], money: [] });
        send("part", { type: "party", name: "Brennick Mills", role: "DEFENDANT" });
        send("done", { ingestionId: "i1", look });
        send("end", null);
        return null;
      },
    });
    await toSide();
    await userEvent.click(screen.getByRole("button", { name: "Read the Pleading" }));
    expect(await screen.findByText("The parties.")).toBeInTheDocument();
    expect(shell!.invocations("api_stream")[0].path).toBe("/api/v1/matters/m-new/evidence/e1/read");
    expect(await screen.findByText("What They Must Prove", {}, { timeout: 3000 })).toBeInTheDocument();
    expect(screen.getByText("Pleaded 1/2 · Evidence 0")).toBeInTheDocument();
    expect(screen.getByText("Paragraphs")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Open Case" }));
    await waitFor(() => expect(shell!.invocations("open_case")).toHaveLength(1));
  });

  it("creates one case when Read the Pleading is pressed twice in one frame, and gives the button back when creating fails", async () => {
    const creating = deferred();
    start({ "POST /api/v1/firms/f1/matters": () => creating.promise });
    await toSide();
    const read = screen.getByRole("button", { name: "Read the Pleading" });
    act(() => {
      read.click();
      read.click();
    });
    expect(screen.getByRole("button", { name: "Opening…" })).toBeDisabled();
    await act(async () => creating.reject({ status: 503, code: "unavailable", message: "The service is busy." }));
    expect(await screen.findByRole("alert")).toHaveTextContent("The service is busy.");
    expect(screen.getByRole("button", { name: "Read the Pleading" })).toBeEnabled();
    expect(screen.getByRole("radio", { name: /Defendant/ })).toBeChecked();
    expect(shell!.invocations("api_request").filter((args) => args.method === "POST")).toHaveLength(1);
  });

  it("stays on the side step with the reason when the matter can't be created", async () => {
    start({ "POST /api/v1/firms/f1/matters": () => { throw { status: 403, code: "forbidden", message: "Not in this firm." }; } });
    await toSide();
    await userEvent.click(screen.getByRole("button", { name: "Read the Pleading" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Not in this firm.");
    expect(screen.getByRole("button", { name: "Read the Pleading" })).toBeEnabled();
    expect(shell!.invocations("api_upload")).toEqual([]);
  });
});

describe("hand entry and the window's commands", () => {
  it("opens a case by hand, the prefix taken from the client", async () => {
    start();
    await userEvent.click(await screen.findByRole("button", { name: "Fill In by Hand" }));
    const open = screen.getByRole("button", { name: "Open Case" });
    expect(open).toBeDisabled();
    const [name, client] = screen.getAllByRole("textbox");
    await userEvent.type(name, "Harlow v. Brennick");
    await userEvent.type(client, "O'Neil Freight{Enter}");
    await waitFor(() => expect(shell!.invocations("open_case")).toHaveLength(1));
    expect(shell!.invocations("api_request").find((args) => args.method === "POST")?.body).toEqual({
      from: "form",
      practiceArea: "LITIGATION",
      name: "Harlow v. Brennick",
      newClient: "O'Neil Freight",
      evidencePrefix: "ONEIL",
    });
  });

  it("creates a hand-entered case once, however often Open Case is pressed after opening it failed", async () => {
    let opens = 0;
    start({}, { open_case: () => (++opens === 1 ? Promise.reject({ status: 0, code: "window", message: "No window." }) : null) });
    await userEvent.click(await screen.findByRole("button", { name: "Fill In by Hand" }));
    const [name, client] = screen.getAllByRole("textbox");
    await userEvent.type(name, "Harlow v. Brennick");
    await userEvent.type(client, "O'Neil Freight");
    const open = screen.getByRole("button", { name: "Open Case" });
    fireEvent.click(open);
    fireEvent.click(open);
    expect(await screen.findByText(`No window. ${caseCreatedSentence}`)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Open Case" }));
    await waitFor(() => expect(shell!.invocations("open_case")).toHaveLength(2));
    expect(shell!.invocations("api_request").filter((args) => args.method === "POST")).toHaveLength(1);
  });

  it("closes for the close commands and hands undo to the focused field", async () => {
    start();
    await screen.findByText("Drop the Pleading Here");
    const edits: string[] = [];
    document.execCommand = ((command: string) => edits.push(command) > 0) as typeof document.execCommand;
    await userEvent.click(screen.getByRole("button", { name: "Fill In by Hand" }));
    screen.getAllByRole("textbox")[0].focus();
    act(() => shell!.fire("menu", "edit.undo"));
    act(() => shell!.fire("menu", "edit.redo"));
    expect(edits).toEqual(["undo", "redo"]);
    act(() => shell!.fire("menu", "file.close_window"));
    await waitFor(() => expect(shell!.operations("window.close")).toHaveLength(1));
  });
});
