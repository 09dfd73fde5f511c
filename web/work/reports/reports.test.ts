import { describe, expect, it, vi } from "vitest";
import type { AuditEvent } from "../../model/reports";
import { auditChoices, auditCsv, changeRows, csvRows, decodeAuditEvent } from "./audit";
import { offeredReports, reportColumnWidths, reportFileName } from "./catalog";
import { readAuditLog } from "./data";
import { exportPartName, exportParts } from "./exportCase";
import { paginate, type Measured } from "./paginate";

describe("column widths", () => {
  const share = (widths: string[]) => widths.map((w) => Number.parseFloat(w));
  it.each([
    // header "Code" 4 → least max(4, 0)+2=6, width max(6,5,min(4,46)) = 6; "Description" by its long cell
    { name: "nulls count as empty", columns: ["Code", "Note"], rows: [[null, null]], widths: [6, 6] },
    { name: "a long word is kept to 14 characters", columns: ["A", "B"], rows: [["x".repeat(30), "y"]], widths: [30, 5] },
    { name: "long text is capped at 46", columns: ["A", "B"], rows: [[`${"word ".repeat(40)}`, "y"]], widths: [46, 5] },
  ])("$name", ({ columns, rows, widths }) => {
    const total = widths.reduce((a, b) => a + b, 0);
    expect(reportColumnWidths({ columns, rows })).toEqual(widths.map((w) => `${((w / total) * 100).toFixed(2)}%`));
  });
  it("gives every column room for its longest word and amount on the line, taking it from the wide ones", () => {
    const columns = ["Item", "Description", "Amount", "Basis"];
    const rows = [["DMG-0003", `${"lost profits from the supply contract ".repeat(3)}`, "$291,600.00", `${"per the expert report ".repeat(4)}`]];
    const plain = share(reportColumnWidths({ columns, rows }));
    const kept = share(reportColumnWidths({ columns, rows }, 600 / 7));
    // "$291,600.00" and two characters of padding on a line of 85.7 characters: 15.17 %.
    expect(plain[2]).toBeLessThan(13);
    expect(kept[2]).toBeGreaterThanOrEqual(15.16);
    expect(kept[0]).toBeGreaterThanOrEqual(11.66);
    expect(kept[1]).toBeLessThan(plain[1]);
    expect(kept.reduce((a, b) => a + b, 0)).toBeCloseTo(100, 1);
    // On a line too short for every least, the leasts share it.
    expect(share(reportColumnWidths({ columns, rows }, 20))).toEqual([10, 13, 13, 8].map((least) => Number(((least / 44) * 100).toFixed(2))));
  });
  it("shares add up to 100 %", () => {
    const widths = share(reportColumnWidths({ columns: ["Code", "Title", "Custodian", "Date", "Privilege", "Basis", "Bates", "Notes"], rows: [["HFS-0001", "Master supply agreement", null, 3, "None", "—", "HFS000001", "Signed copy"]] }));
    expect(widths.reduce((a, b) => a + b, 0)).toBeCloseTo(100, 1);
  });
});

describe("paging", () => {
  const measured = (rows: number[], more: Partial<Measured["tables"][number]> = {}): Measured => ({
    head: 100,
    tables: [{ caption: 30, header: 20, rows, note: 15, empty: 25, ...more }],
  });
  it("repeats the header row on the next page and keeps rows together per page", () => {
    const pages = paginate(measured(Array(10).fill(50)), [{ caption: false, rows: 10, note: false }], 400);
    // 100 head + 20 header + 5 rows = 370; the sixth would pass 400.
    expect(pages).toEqual([
      [{ type: "head" }, { type: "rows", table: 0, from: 0, to: 5 }],
      [{ type: "rows", table: 0, from: 5, to: 10 }],
    ]);
  });
  it("moves a caption to the next page with its header and first row", () => {
    const pages = paginate(measured([60, 60]), [{ caption: true, rows: 2, note: true }], 200);
    expect(pages[0]).toEqual([{ type: "head" }]);
    expect(pages[1]).toEqual([{ type: "caption", table: 0 }, { type: "rows", table: 0, from: 0, to: 2 }, { type: "note", table: 0 }]);
  });
  it("gives an empty table its caption and the empty line", () => {
    expect(paginate(measured([]), [{ caption: true, rows: 0, note: false }], 1000)).toEqual([[{ type: "head" }, { type: "caption", table: 0 }, { type: "empty", table: 0 }]]);
  });
  it("puts a row taller than a page on a page of its own", () => {
    const pages = paginate(measured([50, 5000, 50]), [{ caption: false, rows: 3, note: false }], 400);
    expect(pages.map((page) => page.filter((b) => b.type === "rows"))).toEqual([
      [{ type: "rows", table: 0, from: 0, to: 1 }],
      [{ type: "rows", table: 0, from: 1, to: 2 }],
      [{ type: "rows", table: 0, from: 2, to: 3 }],
    ]);
  });
});

describe("file names", () => {
  it.each([
    ["Alpha, Inc. v. Beta", "alpha-inc.-v.-beta-privilege-log.docx", "Alpha_ Inc. v. Beta - part 1 of 3.zip"],
    ["Acme/Beta: Trial", "acmebeta-trial-privilege-log.docx", "Acme_Beta_ Trial - part 1 of 3.zip"],
    ["Ærø Ünsøn", "r-nsn-privilege-log.docx", "_r_ _ns_n - part 1 of 3.zip"],
    ["Æøü", "privilege-log.docx", "_ - part 1 of 3.zip"],
  ])("%s", (name, report, part) => {
    expect(reportFileName(name, "privilege-log", "docx")).toBe(report);
    expect(exportPartName(name, 1, 3)).toBe(part);
  });
  it("cuts a part's name to 80 characters of the matter's name, never leaving the folder", () => {
    const long = `${"A".repeat(81)}`;
    expect(exportPartName(long, 2, 3)).toBe(`${"A".repeat(80)} - part 2 of 3.zip`);
    expect(exportPartName("../..", 1, 1)).toBe(".._.. - part 1 of 1.zip");
    expect(exportPartName("../..", 1, 1)).not.toContain("/");
  });
});

describe("the reports offered", () => {
  const all = () => true;
  it("offers a matter other than litigation only four reports", () => {
    expect(offeredReports(all, "COMMERCIAL_CONTRACTS").map((r) => r.title)).toEqual([
      "Missing evidence report",
      "Master chronology",
      "Discovery collection status",
      "Privilege log",
    ]);
    expect(offeredReports(all, undefined)).toHaveLength(16);
    expect(offeredReports((c) => c === "evidence.edit", "LITIGATION").map((r) => r.slug)).toEqual(["privilege-log", "production-log"]);
  });
});

const event = (more: Partial<AuditEvent> & Record<string, unknown> = {}): AuditEvent =>
  ({
    id: "a1",
    at: "2026-12-01T09:00:00Z",
    actorId: "u1",
    actorLabel: "Dana Okafor",
    action: "fact.edit",
    entityType: "fact",
    entityId: "f1",
    channel: "desktop",
    ip: "198.51.100.23",
    previousValue: null,
    newValue: null,
    ...more,
  }) as AuditEvent;

describe("audit events", () => {
  it.each([
    ["an object is kept", { a: 1 }, { a: 1 }],
    ["a scalar becomes {value}", 5, { value: 5 }],
    ["an array counts as no object", [1, 2], { value: [1, 2] }],
    ["null stays null", null, null],
  ])("values: %s", (_name, value, decoded) => {
    expect(decodeAuditEvent(event({ previousValue: value })).previousValue).toEqual(decoded);
  });
  it("drops an address after the actor's name, unless nothing is left, and keeps a record label sent", () => {
    expect(decodeAuditEvent(event({ actorLabel: "Jordan Lee <jlee@firm.example>" })).actorLabel).toBe("Jordan Lee");
    expect(decodeAuditEvent(event({ actorLabel: "<jlee@firm.example>" })).actorLabel).toBe("<jlee@firm.example>");
    expect(decodeAuditEvent(event({ entityLabel: "F-001" })).entityLabel).toBe("F-001");
    expect(decodeAuditEvent(event()).entityLabel).toBeNull();
  });
  it("tables a change: the keys before, then the new ones; missing sides as a dash", () => {
    expect(changeRows(decodeAuditEvent(event({ previousValue: 5, newValue: 7 })))).toEqual([{ field: "value", before: "5", after: "7" }]);
    expect(changeRows(decodeAuditEvent(event({ previousValue: { status: "ALLEGED", n: null }, newValue: { status: "PROVEN", tags: ["a"] } })))).toEqual([
      { field: "status", before: "ALLEGED", after: "PROVEN" },
      { field: "n", before: "null", after: "—" },
      { field: "tags", before: "—", after: '["a"]' },
    ]);
    expect(changeRows(decodeAuditEvent(event()))).toEqual([]);
  });
  it("offers people by label with the AI last, and actions by their first word", () => {
    const rows = [event({ actorId: "u2", actorLabel: "Sam" }), event(), event({ id: "a3", actorId: null, actorLabel: "AI", action: "agent.run" })].map(decodeAuditEvent);
    expect(auditChoices(rows)).toEqual({
      people: [["", "Everyone"], ["u1", "Dana Okafor"], ["u2", "Sam"], ["ai", "Quorva Jyx AI"]],
      actions: ["agent", "fact"],
    });
  });
});

describe("CSV", () => {
  it.each([
    ["a quote", 'say "hi"', '"say ""hi"""'],
    ["a comma", "a,b", '"a,b"'],
    ["a line feed", "a\nb", '"a\nb"'],
    ["a carriage return", "a\rb", '"a\rb"'],
    ["a formula", "=SUM(A1)", "'=SUM(A1)"],
    ["a signed number", "-5", "-5"],
    ["a number", 7, "7"],
    ["null", null, ""],
  ])("writes %s", (_name, cell, written) => {
    expect(csvRows([[cell as string | number | null]])).toBe(`${written}\r\n`);
  });
  it("writes the audit log's nine columns", () => {
    const rows = [
      event({ previousValue: { status: "ALLEGED" }, newValue: { status: "PROVEN" }, entityLabel: "F-001" }),
      event({ id: "a2", actorId: null, actorLabel: "AI", action: "agent.run", entityType: "agent_job", entityId: null, channel: "system", ip: null }),
      event({ id: "a3", actorLabel: "@mallory", channel: "office", entityId: "f9" }),
    ].map(decodeAuditEvent);
    expect(auditCsv(rows)).toBe(
      [
        "When (UTC),Who,Action,Record type,Record,Channel,IP,Before,After",
        '2026-12-01T09:00:00Z,Dana Okafor,fact.edit,fact,F-001,Desktop,198.51.100.23,"{""status"":""ALLEGED""}","{""status"":""PROVEN""}"',
        "2026-12-01T09:00:00Z,AI,agent.run,agent_job,,Quorva Jyx,,,",
        "2026-12-01T09:00:00Z,'@mallory,fact.edit,fact,f9,Word/Excel add-in,198.51.100.23,,",
        "",
      ].join("\r\n"),
    );
  });
});

describe("reading the audit log", () => {
  const page = (n: number, size: number, next: string | null) => ({
    items: Array.from({ length: size }, (_, i) => event({ id: `a${n}-${i}` })),
    nextCursor: next,
    total: 12000,
  });
  it("stops at 25 pages of 200, asking for the AI as user=none", async () => {
    const get = vi.fn(async (path: string) => {
      const cursor = new URLSearchParams(path.split("?")[1]).get("cursor");
      const n = cursor === null ? 0 : Number(cursor);
      return page(n, 200, String(n + 1));
    });
    const { events, cut } = await readAuditLog("m1", { from: "2026-12-01", to: "", user: "ai", action: "fact" }, get);
    expect(events).toHaveLength(5000);
    expect(cut).toBe(true);
    expect(get).toHaveBeenCalledTimes(25);
    const first = new URLSearchParams(get.mock.calls[0][0].split("?")[1]);
    expect(Object.fromEntries(first)).toEqual({ limit: "200", from: "2026-12-01", user: "none", action: "fact" });
  });
  it("ends on an empty page that still names a cursor, and fails whole when a page fails", async () => {
    const endless = vi.fn(async (path: string) => (path.includes("cursor") ? page(1, 0, "again") : page(0, 3, "more")));
    expect(await readAuditLog("m1", { from: "", to: "", user: "", action: "" }, endless)).toEqual({ events: expect.any(Array), cut: false });
    expect(endless).toHaveBeenCalledTimes(2);
    const failing = vi.fn(async (path: string) => {
      if (path.includes("cursor")) throw { status: 500, code: "internal", message: "boom" };
      return page(0, 3, "more");
    });
    await expect(readAuditLog("m1", { from: "", to: "", user: "", action: "" }, failing)).rejects.toMatchObject({ status: 500 });
  });
});

describe("the case export", () => {
  it("saves the parts one after another into the folder and stops at the first failure", async () => {
    const log: string[] = [];
    let running = 0;
    const save = vi.fn(async (path: string, dest: string) => {
      running += 1;
      expect(running).toBe(1);
      await new Promise((resolve) => setTimeout(resolve, 1));
      running -= 1;
      if (path.endsWith("/2")) throw { status: 0, code: "network", message: "The connection closed." };
      log.push(`${path} → ${dest}`);
    });
    const parts = [{ part: 1 }, { part: 2 }, { part: 3 }];
    const seen: string[] = [];
    await expect(exportParts("m1", "Acme/Beta: Trial", "/tmp/out", parts, (n, total) => seen.push(`${n}/${total}`), "run-1", save)).rejects.toMatchObject({ code: "network" });
    expect(seen).toEqual(["1/3", "2/3"]);
    expect(log).toEqual(["/api/v1/matters/m1/export/parts/1 → /tmp/out/Acme_Beta_ Trial - part 1 of 3.zip"]);
  });
});
