// Reading replies: the defaults the contract names, and what a reply that
// lacks a key or carries junk reads as.

import { describe, expect, it } from "vitest";
import { AgentJob, SuggestionPage } from "./assistant";
import { CountDetail } from "./claims";
import { Privilege } from "./common";
import { ComposerDocument, CourtFormatList } from "./composer";
import { Dashboard } from "./dashboard";
import { DuplicateErrorBody } from "./errors";
import { EvidenceDetail, EvidencePage } from "./evidence";
import { MatterDetail } from "./matters";
import { ResponseMatrix } from "./productions";
import { ExportPlan, Report } from "./reports";
import { read } from "./schema";
import { TimeEntry } from "./time";

describe("matter detail", () => {
  const detail = {
    id: "m1",
    name: "Acme v. Birch",
    caption: "Acme Corp. v. Birch LLC",
    court: null,
    caseNumber: null,
    practiceArea: "LITIGATION",
    role: "ATTORNEY",
    closedAt: "2024-05-01T00:00:00Z",
    firm: { id: "f1", name: "Hale & Ward" },
    description: null,
    filedAt: null,
    judge: null,
    capabilities: ["matter.read", "fact.edit"],
    standing: { closed: true },
    badges: { evidence: 3, unresolved: 1, gaps: 2, affidavits: 0, review: 4, tasks: 0, deadlines: 0 },
  };

  it("reads a detail without division, magistrate or counsel as null and empty", () => {
    expect(read(MatterDetail, detail)).toMatchObject({ division: null, magistrate: null, counsel: [], standing: { closed: true } });
  });

  it("keeps the counsel list it was given", () => {
    const counsel = [{ name: "R. Hale", firm: "Hale & Ward", role: null, party: "Acme" }];
    expect(read(MatterDetail, { ...detail, counsel }).counsel).toEqual(counsel);
  });

  it("reads missing badges and standing as zeros and open", () => {
    const { badges: _badges, standing: _standing, ...rest } = detail;
    expect(read(MatterDetail, rest)).toMatchObject({ badges: { review: 0, evidence: 0 }, standing: { closed: false } });
  });
});

describe("lists and pages", () => {
  it("reads a reply of null (no content) as an empty page on its last cursor", () => {
    expect(read(EvidencePage, null)).toEqual({ items: [], nextCursor: null, total: 0 });
  });

  it("drops rows that are not objects and fills the rest", () => {
    const page = read(EvidencePage, { items: [null, { id: "e1", code: "ACME-0001" }], nextCursor: "c2", total: 40 });
    expect(page.items).toHaveLength(1);
    expect(page.items[0]).toMatchObject({ id: "e1", code: "ACME-0001", custodian: null, significance: null, linkCounts: { facts: 0, counts: 0 } });
    expect(page).toMatchObject({ nextCursor: "c2", total: 40 });
  });

  it("fills a count detail's lists", () => {
    expect(read(CountDetail, { number: 2, statuses: { SUPPORTED: 3, BOGUS: "x" } })).toMatchObject({
      number: 2,
      elements: [],
      gaps: [],
      statuses: { SUPPORTED: 3 },
      band: "empty",
      alternativeTo: null,
    });
  });

  it("reads a suggestion page whose payloads vary by kind", () => {
    const page = read(SuggestionPage, { items: [{ id: "s1", kind: "fact", payload: { statement: "x" } }], nextCursor: null, total: 1 });
    expect(page.items[0]).toMatchObject({ payload: { statement: "x" }, citations: [], held: null, tone: "amber" });
  });
});

describe("enumerations in replies", () => {
  it.each([
    ["NON_PRIVILEGED", "NON_PRIVILEGED"],
    ["ATTORNEY_CLIENT", "ATTORNEY_CLIENT"],
    ["SOMETHING_NEW", "ATTORNEY_REVIEW_REQUIRED"],
    [undefined, "ATTORNEY_REVIEW_REQUIRED"],
  ])("privilege %s reads as %s", (privilege, expected) => {
    expect(read(Privilege, privilege)).toBe(expected);
  });

  it("never reads an unknown confidentiality as public", () => {
    expect(read(EvidenceDetail, { confidentiality: "SECRET" }).confidentiality).toBe("CONFIDENTIAL");
  });

  it("reads a response row no answer met", () => {
    const matrix = read(ResponseMatrix, { items: [{ kind: "NOT_ANSWERED", response: null }], total: 1 });
    expect(matrix.items[0]).toMatchObject({ kind: "NOT_ANSWERED", response: null });
    expect(matrix.defenses).toEqual([]);
  });
});

describe("named shapes", () => {
  it("keeps a job's missing count of findings as null", () => {
    expect(read(AgentJob, { id: "j1", agent: "GAP", status: "DONE" })).toMatchObject({ found: null, status: "DONE" });
  });

  it("keeps a time entry captured from activity without an id", () => {
    expect(read(TimeEntry, { id: null, minutes: 12, rateCents: 45000 })).toMatchObject({ id: null, minutes: 12, rateCents: 45000, endedAt: null });
  });

  it("reads report cells that are null and tables without caption or note", () => {
    const report = read(Report, { slug: "facts", tables: [{ columns: ["A", "B"], rows: [["x", null], [1, { bad: true }]] }] });
    expect(report.tables[0]).toEqual({ columns: ["A", "B"], rows: [["x", null], [1]] });
  });

  it("reads an export plan with every item on the firm's drive", () => {
    expect(read(ExportPlan, { documents: 0, bytes: 0, parts: [], firmDrive: { count: 12 } })).toEqual({
      documents: 0,
      bytes: 0,
      parts: [],
      firmDrive: { count: 12 },
    });
  });

  it("keeps the litigation parts of a dashboard null", () => {
    const dashboard = read(Dashboard, { practiceArea: "FAMILY", readiness: null, counts: null, gaps: null, money: null, drafting: null });
    expect(dashboard).toMatchObject({ readiness: null, counts: null, gaps: null, money: null, drafting: null });
    expect(dashboard.deadlines).toEqual({ open: 0, overdue: 0, thisWeek: 0, next: null, upcoming: [] });
  });

  it("reads a dashboard metric without a ratio", () => {
    const dashboard = read(Dashboard, {
      readiness: { ratio: 0.5, band: "amber", metrics: [{ key: "witnesses", label: "Witnesses", ratio: null, numerator: 0, denominator: 0 }] },
    });
    expect(dashboard.readiness?.metrics[0].ratio).toBeNull();
    expect(dashboard.readiness?.elements).toEqual({ supported: 0, contradicted: 0, total: 0 });
  });

  it("keeps the court format keys the contract leaves open", () => {
    const formats = read(CourtFormatList, { items: [{ key: "ca-sup", match: ["superior court"], sourceNote: "Rule 2.111" }], total: 1 });
    expect(formats.items[0]).toMatchObject({ key: "ca-sup", match: ["superior court"], sourceNote: "Rule 2.111", state: null });
  });

  it("passes composer content through untouched", () => {
    const content = { type: "doc", content: [{ type: "paragraph", attrs: { id: "b1" } }] };
    const document = read(ComposerDocument, { meta: { id: "d1", revision: 7 }, content, evidenceNow: { e1: { code: "E-1" } } });
    expect(document.content).toBe(content);
    expect(document.meta).toMatchObject({ id: "d1", revision: 7, lock: null, location: "TAMBERON" });
    expect(document.evidenceNow).toEqual({ e1: { code: "E-1" } });
  });

  it("counts a duplicate whose existing item is hidden as a duplicate", () => {
    expect(read(DuplicateErrorBody, { error: { code: "duplicate", message: "Already in evidence." }, duplicateOf: null })).toEqual({
      error: { code: "duplicate", message: "Already in evidence." },
      duplicateOf: null,
    });
  });
});
