import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge } from "../../bridge/testing";
import { toCsv } from "../../shell/kit";
import { disclosureCsv, draftDisclosure, formatUsd, parseDollars } from "./disclosures";
import { countShortLabel, gapBody, mergeGapLists } from "./gaps";
import { discoveryLiveReader } from "./reader";
import { requestSetRow, splitPastedRequests } from "./requests";
import { discoveryFileStem, findFact, localToday } from "./shared";
import { claims, discovery, read } from "../../model";

describe("splitPastedRequests", () => {
  it.each([
    ["two numbered lines lose their numbers", "1. All contracts.\n2. All invoices.", ["All contracts.", "All invoices."]],
    [
      "a continued request joins its lines",
      "Request No. 3: All emails\nabout the bearings.\nRequest No. 4: All logs.",
      ["All emails about the bearings.", "All logs."],
    ],
    ["two paragraphs", "First thing\nstill first.\n\nSecond thing.", ["First thing still first.", "Second thing."]],
    ["one paragraph", "Just one\nrequest here.", ["Just one request here."]],
    ["text before the first number", "Definitions apply.\n1. All contracts.\n2. All invoices.", ["Definitions apply.", "All contracts.", "All invoices."]],
    [
      "other words before No. are no split point",
      "Request for Production No. 1: All contracts.\nRequest for Production No. 2: All invoices.",
      ["Request for Production No. 1: All contracts. Request for Production No. 2: All invoices."],
    ],
    ["carriage returns", "1) One.\r\n2) Two.\r\n", ["One.", "Two."]],
    ["a decimal stays whole", "1.5 million in damages.\n\n2. The ledger.", ["1.5 million in damages.", "The ledger."]],
    ["interrogatories, any case", "INTERROGATORY NO. 1: Name them.\ninterrogatory no. 2: Say why.", ["Name them.", "Say why."]],
    ["blank text", " \r\n\t ", []],
    ["a long blank run between paragraphs", `One.${"\n".repeat(5000)}Two.`, ["One.", "Two."]],
  ])("%s", (_, text, expected) => {
    expect(splitPastedRequests(text)).toEqual(expected);
  });
});

describe("toCsv", () => {
  it.each([
    ["null and absent", [[null, undefined, ""]], ",,\n"],
    ["a quote", [['say "hi"']], '"say ""hi"""\n'],
    ["a comma", [["a,b"]], '"a,b"\n'],
    ["a line feed", [["a\nb"]], '"a\nb"\n'],
    ["a lone carriage return is quoted", [["a\rb"]], '"a\rb"\n'],
    ["=", [["=SUM(A1)"]], "'=SUM(A1)\n"],
    ["+", [["+1 555"]], "'+1 555\n"],
    ["-", [["-x"]], "'-x\n"],
    ["@", [["@cmd"]], "'@cmd\n"],
    ["tab", [["\tx"]], "'\tx\n"],
    ["leading carriage return", [["\rx"]], "\"'\rx\"\n"],
    ["a negative number stays", [["-12.50", -3]], "-12.50,-3\n"],
  ])("%s", (_, rows, expected) => {
    expect(toCsv(rows)).toBe(expected);
  });
});

describe("discoveryFileStem", () => {
  it.each([
    ["Initial disclosures", "Initial disclosures"],
    ["Plaintiff’s First Requests: Set 2/3", "Plaintiffs First Requests Set 2 3"],
    ["  a -- b  ", "a -- b"],
    ["’’ …", "export"],
    ["---", "export"],
  ])("%s", (name, stem) => {
    expect(discoveryFileStem(name)).toBe(stem);
  });
});

describe("localToday", () => {
  const zone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = zone;
  });
  it.each([
    ["America/Los_Angeles", "2024-02-29"],
    ["Asia/Tokyo", "2024-03-01"],
  ])("reads the day in %s", (tz, day) => {
    process.env.TZ = tz;
    expect(localToday(new Date("2024-03-01T02:00:00Z"))).toBe(day);
  });
});

const draftReply = (damages: { amount: string }[], insurance: { status: string }[] = []) =>
  read(discovery.DisclosureDraft, {
    rule: "Rule 26(a)(1)",
    draft: {
      people: [{ name: "Tom Keefe", contact: "", subjects: "=HYPERLINK(\"x\")" }],
      documents: [
        { category: "Contracts", count: 3, bates: "HFS-000001" },
        { category: "Emails, internal", count: 12, bates: null },
      ],
      damages: damages.map((damage, i) => ({ category: `Loss ${i}`, theory: "", computation: "Lost parcels × rate", support: "", ...damage })),
      insurance: insurance.map((entry) => ({ description: "General liability", party: null, ...entry })),
    },
  });

describe("draftDisclosure", () => {
  it.each([
    ["sums amounts in cents", ["$12,500.00", "$0.25"], 1250025],
    ["a credit", ["$1,000.00", "-$500.00"], 50000],
    ["no damage is no total", [], null],
    ["an amount in words", ["$1,000.00", "ten thousand dollars"], null],
    ["another currency", ["€1,000.00"], null],
    ["a range", ["$1,000–$2,000"], null],
  ])("%s", (_, amounts, total) => {
    expect(draftDisclosure(draftReply(amounts.map((amount) => ({ amount })))).damagesTotal).toBe(total);
  });

  it("counts documents by their counts and maps insurance statuses", () => {
    const disclosure = draftDisclosure(
      draftReply([], [{ status: "LOCATED" }, { status: "DOES_NOT_EXIST" }, { status: "ATTORNEY_REVIEWING" }, { status: "LOST_AT_SEA" }]),
    );
    expect(disclosure.documents).toBe(15);
    expect(disclosure.insuranceList.map((entry) => entry.status)).toEqual(["LOCATED", "NONE", "ATTORNEY_REVIEWING", "NOT_LOCATED"]);
    expect(disclosure.peopleList[0]).toMatchObject({ id: "person-0", contact: null, role: "" });
  });

  it("reads dollars to cents and shows them", () => {
    expect(parseDollars("$1,234,567.891")).toBe(123456789);
    expect(parseDollars("$7")).toBe(700);
    expect(parseDollars("-$500.005")).toBe(-50001);
    // A comma stands only between thousands: "$12,50" is no amount, not $1,250.00.
    expect(parseDollars("$12,50")).toBeNull();
    expect(formatUsd(1250000)).toBe("$12,500.00");
    expect(formatUsd(null)).toBe("—");
  });

  it("writes the CSV file, keeping an amount that is not in dollars as the service wrote it", () => {
    const disclosure = draftDisclosure(
      draftReply([{ amount: "$12,500.00" }, { amount: "$40.00" }, { amount: "-$500.00" }, { amount: "€1,000.00" }], [{ status: "DOES_NOT_EXIST" }]),
    );
    expect(disclosureCsv(disclosure)).toBe(
      [
        "Initial disclosures",
        "Rule 26(a)(1) · draft",
        "",
        "A. Individuals likely to have discoverable information",
        "Name,Role,Contact,Subjects of information",
        `Tom Keefe,,,"'=HYPERLINK(""x"")"`,
        "",
        "B. Documents",
        "Description,Category,Custodian,Range,Evidence",
        "Contracts,,,HFS-000001,",
        '"Emails, internal",,,,',
        "",
        "C. Damages computation",
        "Category,Amount,Computation,Evidence",
        'Loss 0,"$12,500.00",Lost parcels × rate,',
        "Loss 1,$40.00,Lost parcels × rate,",
        "Loss 2,-$500.00,Lost parcels × rate,",
        'Loss 3,"€1,000.00",Lost parcels × rate,',
        "",
        "D. Insurance agreements",
        "Agreement,Party,Status",
        "General liability,,None",
        "",
      ].join("\n"),
    );
  });
});

const gapRow = (id: string, status: string, count: string | null = null) =>
  read(claims.GapRow, {
    id,
    kind: "MISSING_EVIDENCE",
    title: `Gap ${id}`,
    description: "d",
    severity: "HIGH",
    status,
    aiGenerated: false,
    count: count === null ? null : { id: "cnt_3", label: count },
    createdAt: "2024-01-01T00:00:00Z",
  });

describe("gaps", () => {
  it("keeps the first row of an id and relabels counts", () => {
    const rows = mergeGapLists([[gapRow("a", "OPEN", "Count 3 — Civil theft — again")], [gapRow("a", "RESOLVED"), gapRow("b", "RESOLVED")], []]);
    expect(rows.map((row) => [row.id, row.status])).toEqual([
      ["a", "OPEN"],
      ["b", "RESOLVED"],
    ]);
    expect(rows[0].count?.label).toBe("Count 3 · Civil theft — again");
    expect(countShortLabel(rows[0].count)).toBe("Count 3");
  });

  it("sends counts by their first number and facts by id", () => {
    expect(gapBody({ title: "t", count: { id: "cnt_12", label: "Count 12 · Breach of 2019 contract" }, fact: { id: "fct_46", label: "F-046" } })).toEqual({
      title: "t",
      countNumber: 12,
      factId: "fct_46",
    });
    expect(gapBody({ count: { id: "x", label: "Fraud" }, fact: null })).toEqual({ countNumber: null, factId: null });
    expect(gapBody({ severity: "LOW" })).toEqual({ severity: "LOW" });
  });
});

describe("reader", () => {
  it("reads the three gap lists and answers not found for another disclosure id without asking", async () => {
    const shell = installFakeBridge({
      commands: {
        api_request: ({ path }) => {
          const suffix = String(path).replace("/api/v1/matters/m%201", "");
          if (suffix === "/gaps") return { items: [gapRow("a", "OPEN")], total: 1 };
          if (suffix === "/gaps?status=RESOLVED") return { items: [gapRow("a", "RESOLVED"), gapRow("b", "RESOLVED")], total: 2 };
          return { items: [gapRow("c", "WONT_FIX")], total: 1 };
        },
      },
    });
    try {
      const gaps = await discoveryLiveReader.gaps("m 1");
      expect(gaps.items.map((gap) => gap.id)).toEqual(["a", "b", "c"]);
      expect(gaps.total).toBe(3);
      const before = shell.invocations("api_request").length;
      await expect(discoveryLiveReader.disclosure("m 1", "other")).rejects.toMatchObject({ status: 404 });
      expect(shell.invocations("api_request")).toHaveLength(before);
    } finally {
      shell.uninstall();
    }
  });

  it("keeps set dates as days", () => {
    const row = requestSetRow(read(discovery.DiscoveryRequestSummary, { id: "r", servedAt: "2024-03-04T00:00:00.000Z", dueAt: null }));
    expect([row.servedAt, row.dueAt]).toEqual(["2024-03-04", null]);
  });

  it("finds a fact by its number or refuses", async () => {
    const shell = installFakeBridge({
      commands: { api_request: () => ({ items: [{ id: "f146", code: "F-146" }, { id: "f46", code: "F-046" }], nextCursor: null, total: 2 }) },
    });
    try {
      await expect(findFact("m", 46)).resolves.toEqual({ id: "f46", label: "F-046" });
      expect(shell.invocations("api_request")[0].path).toBe("/api/v1/matters/m/facts?q=46&limit=100");
      await expect(findFact("m", 7)).rejects.toEqual({ status: 422, code: "unknown_fact", message: "There is no Fact 7 in this case." });
    } finally {
      shell.uninstall();
    }
  });
});
