import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../bridge/testing";
import type { FactView } from "../mappers";
import { LinkEvidenceDialog } from "./dialogs";

let shell: FakeBridge | null = null;
afterEach(() => {
  cleanup();
  shell?.uninstall();
  shell = null;
});

const fact = {
  id: "fact_5",
  number: 5,
  evidenceLinks: [{ id: "lnk_1", evidenceId: "ev_1", code: "HFS-0001", title: "Agreement", relation: "SUPPORTS", pinCite: null, note: null, confirmed: true, aiConfidence: null }],
  witnesses: [],
} as unknown as FactView;

it("links the one matching document without a click, and offers a linked one only under another relation", async () => {
  const sent: unknown[] = [];
  shell = installFakeBridge({
    commands: {
      api_request: ({ method, path, body }) => {
        if (method === "POST") {
          sent.push(body);
          return { linkId: "lnk_2", evidenceId: "ev_2", code: "HFS-0002", relation: "SUPPORTS", pinCite: null, note: null, confirmed: true };
        }
        if (String(path).includes("/evidence?")) {
          return {
            items: [
              { id: "ev_1", code: "HFS-0001", title: "Agreement" },
              { id: "ev_2", code: "HFS-0002", title: "Schedule <b>A</b>" },
            ],
            nextCursor: null,
            total: 2,
          };
        }
        return null;
      },
    },
  });
  let closed = false;
  render(
    <QueryClientProvider client={new QueryClient()}>
      <LinkEvidenceDialog matterId="mat_1" fact={fact} onClose={() => (closed = true)} />
    </QueryClientProvider>,
  );
  const link = screen.getByRole("button", { name: "Link" });
  // Service text stays text.
  expect(await screen.findByText("Schedule <b>A</b>")).toBeInTheDocument();
  fireEvent.change(screen.getByPlaceholderText("Code or title"), { target: { value: "HFS-0001" } });
  expect(screen.getByText("Linked")).toBeInTheDocument();
  expect(link).toBeDisabled();
  fireEvent.change(screen.getAllByRole("combobox")[0], { target: { value: "CONTRADICTS" } });
  expect(link).toBeEnabled();
  fireEvent.change(screen.getAllByRole("combobox")[0], { target: { value: "SUPPORTS" } });
  fireEvent.change(screen.getByPlaceholderText("Code or title"), { target: { value: "schedule" } });
  expect(link).toBeEnabled();
  fireEvent.click(link);
  await waitFor(() => expect(closed).toBe(true));
  expect(sent).toEqual([{ evidenceId: "ev_2", relation: "SUPPORTS", pinCite: null }]);
});

// The sheet over these documents, read in one page.
function openWithDocuments(items: readonly { id: string; code: string; title: string }[]) {
  shell = installFakeBridge({
    commands: { api_request: ({ path }) => (String(path).includes("/evidence?") ? { items, nextCursor: null, total: items.length } : null) },
  });
  render(
    <QueryClientProvider client={new QueryClient()}>
      <LinkEvidenceDialog matterId="mat_1" fact={fact} onClose={() => undefined} />
    </QueryClientProvider>,
  );
}

it("the document search narrows as the user types on and widens again as letters are erased", async () => {
  const items = Array.from({ length: 250 }, (_, n) => ({ id: `ev_${n + 1}`, code: `EV-${String(n + 1).padStart(4, "0")}`, title: `Letter ${n + 1}` }));
  openWithDocuments(items);
  await screen.findByText("Letter 1");
  const field = screen.getByPlaceholderText("Code or title");
  const shown = () => within(screen.getByRole("listbox", { name: "Documents" })).getAllByRole("option").map((option) => option.querySelector(".mono")?.textContent);
  // Letter 2, 20-29 and 200-250; then 25 and 250; a match past the first 200 rows is found too.
  for (const [typed, count, first, last] of [
    ["letter", 200, "EV-0001", "EV-0200"],
    ["letter 2", 62, "EV-0002", "EV-0250"],
    ["letter 25", 2, "EV-0025", "EV-0250"],
    ["letter 2", 62, "EV-0002", "EV-0250"],
    ["", 200, "EV-0001", "EV-0200"],
  ] as const) {
    fireEvent.change(field, { target: { value: typed } });
    const codes = shown();
    expect([typed, codes.length, codes[0], codes.at(-1)]).toEqual([typed, count, first, last]);
  }
});

it("a search that changes the matches rewrites the rows already drawn, and a press still chooses the document it shows", async () => {
  const items = Array.from({ length: 30 }, (_, n) => ({ id: `ev_${n + 1}`, code: `EV-${String(n + 1).padStart(4, "0")}`, title: n % 2 === 0 ? `Odd ${n + 1}` : `Even ${n + 1}` }));
  openWithDocuments(items);
  await screen.findByText("Odd 1");
  const options = () => within(screen.getByRole("listbox", { name: "Documents" })).getAllByRole("option");
  const before = options();
  fireEvent.change(screen.getByPlaceholderText("Code or title"), { target: { value: "even" } });
  const after = options();
  expect(after.map((option) => option.querySelector(".mono")?.textContent).slice(0, 2)).toEqual(["EV-0002", "EV-0004"]);
  // The same elements, not new ones in their place.
  expect(after.slice(0, 15).every((option, at) => option === before[at])).toBe(true);
  fireEvent.mouseDown(after[1]);
  expect(options()[1]).toHaveAttribute("aria-selected", "true");
  expect(options().filter((option) => option.getAttribute("aria-selected") === "true")).toHaveLength(1);
  expect(screen.getByRole("button", { name: "Link" })).toBeEnabled();
});
