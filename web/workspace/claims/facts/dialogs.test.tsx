import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../bridge/testing";
import type { FactView } from "../mappers";
import { LinkEvidenceDialog } from "./dialogs";

let shell: FakeBridge | null = null;
afterEach(() => {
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
