import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../../bridge/testing";
import type { ContradictionView } from "../mappers";
import { DecideContradictionDialog } from "./IssuesArea";

let shell: FakeBridge | null = null;
afterEach(() => {
  shell?.uninstall();
  shell = null;
});

const contradiction = { id: "con_1", code: "C-001", status: "OPEN", attorneyNote: null } as unknown as ContradictionView;

it("asks for a note for every decision but reopening, and sends the note trimmed", async () => {
  const sent: unknown[] = [];
  shell = installFakeBridge({
    commands: {
      api_request: ({ method, body }) => {
        if (method === "PATCH") sent.push(body);
        return {};
      },
    },
  });
  let closed = false;
  render(
    <QueryClientProvider client={new QueryClient()}>
      <DecideContradictionDialog matterId="mat_1" c={contradiction} onClose={() => (closed = true)} />
    </QueryClientProvider>,
  );
  const save = screen.getByRole("button", { name: "Save" });
  const status = screen.getByRole("combobox");
  const note = screen.getByRole("textbox");
  expect(status).toHaveValue("EXPLAINED");
  expect(save).toBeDisabled();
  fireEvent.change(note, { target: { value: "   " } });
  expect(save).toBeDisabled();
  fireEvent.change(status, { target: { value: "OPEN" } });
  expect(save).toBeEnabled();
  fireEvent.change(status, { target: { value: "DISMISSED" } });
  expect(save).toBeDisabled();
  fireEvent.change(note, { target: { value: "  Two invoices, one order.  " } });
  expect(save).toBeEnabled();
  fireEvent.click(save);
  await waitFor(() => expect(closed).toBe(true));
  expect(sent).toEqual([{ status: "DISMISSED", attorneyNote: "Two invoices, one order." }]);
});
