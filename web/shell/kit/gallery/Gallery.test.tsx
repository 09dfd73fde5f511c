import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { KitGallery } from "./Gallery";

afterEach(cleanup);

it("shows every part of the kit around a grid of 20,000 rows", async () => {
  render(<KitGallery />);
  expect(await screen.findByRole("grid", { name: "Evidence" })).toHaveAttribute("aria-rowcount", "20001");
  expect(screen.getByRole("toolbar", { name: "Evidence" })).toHaveTextContent("20,000");
  expect(screen.getAllByRole("tab").map((tab) => tab.textContent?.replace(/[\d,]/g, ""))).toEqual([
    "All",
    "Flagged",
    "Privileged",
    "Drafts",
  ]);
  expect(screen.getByRole("button", { name: "Add Witness…" })).toBeInTheDocument();
  await waitFor(() => expect(performance.getEntriesByName("kitgallery-grid-mount")).not.toHaveLength(0));
});
