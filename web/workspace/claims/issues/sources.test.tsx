import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { read } from "../../../model";
import { ContradictionDetail } from "../../../model/facts";
import { testAreaContext } from "../../../shell/testing/areaContext";
import { toContradictionDetail } from "../mappers";
import { SourceChips } from "./IssuesArea";

afterEach(cleanup);

const source = (kind: string, id: string, label: string, detail: string | null = null) => ({ kind, id, label, page: null, paragraph: null, detail });

describe("a contradiction's sources", () => {
  // A witness's testimony comes as a kind the model does not know; read alone
  // would make it a document and open the evidence item by a person's id.
  const sent = {
    id: "c1",
    code: "C-1",
    statementA: "The lot arrived on 9 September.",
    statementB: "The lot arrived on 2 September.",
    severity: "HIGH",
    status: "OPEN",
    people: [{ id: "per_raman", name: "Priya Raman" }],
    createdAt: "2023-06-01T10:00:00Z",
    sourcesA: [source("TESTIMONY", "per_raman", "Raman interview", "12 January 2023"), source("EVIDENCE", "ev_8", "HFS-0008")],
    sourcesB: [source("PLEADING", "pl_1", "Answer ¶ 14"), source("FACT", "fact_3", "F-003"), source("CONTRADICTION", "c2", "C-2"), source("PERSON", "per_ortiz", "Gina Ortiz")],
    whyConflict: "A week apart.",
    innocentExplanation: null,
    attorneyNote: null,
    resolvedBy: null,
    resolvedAt: null,
    foundByAgent: true,
    facts: [],
  };
  const d = toContradictionDetail(read(ContradictionDetail, sent), sent);

  it("keeps the kind the service sent", () => {
    expect(d.sourcesA.map((s) => s.kind)).toEqual(["TESTIMONY", "EVIDENCE"]);
    expect(d.sourcesB.map((s) => s.kind)).toEqual(["PLEADING", "FACT", "CONTRADICTION", "PERSON"]);
  });

  it("opens each source's item by its kind, shows the others, and says when there is none", () => {
    const ctx = testAreaContext();
    const { rerender } = render(<SourceChips ctx={ctx} list={[...d.sourcesA, ...d.sourcesB]} />);
    for (const label of ["Raman interview", "HFS-0008", "F-003", "C-2", "Gina Ortiz"]) fireEvent.click(screen.getByText(label));
    expect(vi.mocked(ctx.openItem).mock.calls).toEqual([
      ["witness", "per_raman", "Raman interview"],
      ["evidence", "ev_8", "HFS-0008"],
      ["fact", "fact_3", "F-003"],
      ["contradiction", "c2", "C-2"],
      ["witness", "per_ortiz", "Gina Ortiz"],
    ]);
    expect(screen.getByText("Answer ¶ 14").tagName).toBe("SPAN");
    expect(screen.getByText("Raman interview").closest("button")).toHaveAttribute("title", "12 January 2023");
    rerender(<SourceChips ctx={ctx} list={[]} />);
    expect(screen.getByText("No source")).toHaveClass("pill", "red");
  });
});
