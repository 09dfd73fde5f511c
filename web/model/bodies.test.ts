// The request-body rules of each group, checked the way the service checks
// them. One row per rule that a body could get wrong.

import { describe, expect, it } from "vitest";
import { AskRequest, SuggestionQuery } from "./assistant";
import { AuthoritySearchQuery, FolderCreate, FolderItemCreate, PropositionCreate } from "./authority";
import { DamageApprovalBody, DamageCreate, DamagePatch, TimelineEventCreate, TransactionCreate } from "./chronology";
import { GapCreate, GapPatch } from "./claims";
import { DeepSearchRequest, DocumentSave, ExhibitDescription, RevisionId, SuggestionDecision } from "./composer";
import { DiscoveryRequestCreate, DiscoveryRequestPatch, RequestItemPatch, RequestItemsAppend } from "./discovery";
import { AnnotationCreate, EvidenceListQuery, EvidencePatch, FingerprintMismatch } from "./evidence";
import { FactListQuery, IssueCreate } from "./facts";
import { FilesSettingsPatch, MemberInvite, MemberRoleUpdate, ScreenCreate } from "./firm";
import { RevokeRequest, TokenRequest } from "./meta";
import { IngestionPicks, MatterCreate } from "./newMatter";
import { PersonPatch, QuestionMove, WitnessDesignationUpdate } from "./people";
import { BatesAssignment, ProductionItemsAdd, WithholdingUpdate } from "./productions";
import { AuditQuery } from "./reports";
import { validate, type AnySchema } from "./schema";
import { ExpenseCreate, TimeEntryApproval, TimeEntryCreate, TimerStart } from "./time";
import { DriveRegisterRequest, UploadFields, UploadStartRequest } from "./uploads";

const sha = "a".repeat(64);
const picks = { caseDetails: true, pleading: true, referenced: false, parties: [], counts: [], people: [], facts: [], dates: [] };

describe.each<[string, AnySchema, [string, unknown, boolean][]]>([
  [
    "sign-in",
    RevokeRequest,
    [
      ["only the refresh token", { refreshToken: "r".repeat(16) }, true],
      ["neither token", {}, false],
    ],
  ],
  [
    "sign-in",
    TokenRequest,
    [
      ["a verifier of 43 characters", { code: "c".repeat(16), codeVerifier: "v".repeat(43), redirectUri: "http://127.0.0.1/callback" }, true],
      ["a verifier of 42 characters", { code: "c".repeat(16), codeVerifier: "v".repeat(42), redirectUri: "x" }, false],
      ["a verifier with + and /", { code: "c".repeat(16), codeVerifier: `${"v".repeat(41)}+/`, redirectUri: "x" }, false],
    ],
  ],
  [
    "evidence",
    EvidencePatch,
    [
      ["a title and a version", { ifVersion: "v1", title: "Email" }, true],
      ["significance, which has its own path", { significance: "CRITICAL" }, false],
      ["a cleared custodian", { custodian: null }, true],
      ["a date that does not exist", { dateCreated: "2023-02-29" }, false],
    ],
  ],
  ["evidence", AnnotationCreate, [["a text of blanks", { text: "   " }, false]]],
  [
    "evidence",
    FingerprintMismatch,
    [
      ["upper-case hex", { found: "A".repeat(64) }, true],
      ["63 characters", { found: "a".repeat(63) }, false],
      ["65 characters", { found: "a".repeat(65) }, false],
    ],
  ],
  ["evidence", EvidenceListQuery, [["a limit of 201", { limit: "201" }, false]]],
  [
    "claims",
    GapPatch,
    [
      ["detaching from count and fact", { countNumber: null, factId: null, elementId: null, personId: null }, true],
      ["an assignee, which it does not define", { assignee: "Ann" }, false],
    ],
  ],
  [
    "facts",
    FactListQuery,
    [
      ["unsupported 1", { unsupported: "1" }, true],
      ["unsupported true", { unsupported: "true" }, false],
      ["a limit of 501", { limit: "501" }, false],
    ],
  ],
  ["facts", IssueCreate, [["a title of 301 characters", { title: "x".repeat(301) }, false]]],
  [
    "people",
    PersonPatch,
    [
      ["20 aliases", { aliases: Array.from({ length: 20 }, (_, n) => `a${n}`) }, true],
      ["21 aliases", { aliases: Array.from({ length: 21 }, (_, n) => `a${n}`) }, false],
      ["an alias of blanks", { aliases: ["  "] }, false],
    ],
  ],
  [
    "people",
    QuestionMove,
    [
      ["ordinal 100,000", { ordinal: 100000 }, true],
      ["ordinal 100,001", { ordinal: 100001 }, false],
      ["ordinal -1", { ordinal: -1 }, false],
    ],
  ],
  [
    "people",
    WitnessDesignationUpdate,
    [
      ["no designations", { disclosureStatus: "BOTH", attorneyApproved: true }, false],
      ["an empty list", { disclosureStatus: "BOTH", designations: [], attorneyApproved: true }, true],
      ["a designation word", { disclosureStatus: "BOTH", designations: ["Fact witness"], attorneyApproved: false }, true],
    ],
  ],
  [
    "uploads",
    UploadStartRequest,
    [
      ["size 0", { filename: "a.pdf", size: 0, sha256: sha }, false],
      ["exactly 100 MiB", { filename: "a.pdf", size: 104857600, sha256: sha }, true],
      ["one byte over", { filename: "a.pdf", size: 104857601, sha256: sha }, false],
      ["upper-case sha256", { filename: "a.pdf", size: 1, sha256: "A".repeat(64) }, false],
    ],
  ],
  [
    "uploads",
    DriveRegisterRequest,
    [
      ["size 0 and upper-case sha256", { filename: "a.pdf", size: 0, sha256: "A".repeat(64), relativePath: "Evidence/a.pdf" }, true],
      ["a capture", { filename: "a.pdf", size: 1, sha256: sha, relativePath: "a.pdf", capture: {} }, false],
      ["a path of 1,001 characters", { filename: "a.pdf", size: 1, sha256: sha, relativePath: "a".repeat(1001) }, false],
    ],
  ],
  ["uploads", UploadFields, [["an unknown key, dropped", { custodian: "Ann", stray: 1 }, true]]],
  [
    "chronology",
    TransactionCreate,
    [
      ["eight decimals", { kind: "FIAT_WIRE", status: "DOCUMENTED", amount: "1500.12345678" }, true],
      ["nine decimals", { kind: "FIAT_WIRE", status: "DOCUMENTED", amount: "1500.123456789" }, false],
      ["an amount as a number", { kind: "FIAT_WIRE", status: "DOCUMENTED", amount: 1500 }, false],
      ["no status", { kind: "FIAT_WIRE" }, false],
    ],
  ],
  ["chronology", DamagePatch, [["three decimals", { amountClaimed: "10.125" }, false]]],
  [
    "chronology",
    DamageApprovalBody,
    [
      ["both flags", { attorneyApproved: true, disclosureReady: false }, true],
      ["one flag", { attorneyApproved: true }, false],
    ],
  ],
  [
    "chronology",
    TimelineEventCreate,
    [
      ["a title of blanks", { title: "  " }, false],
      ["501 evidence codes", { title: "Meeting", evidenceCodes: Array.from({ length: 501 }, (_, n) => `E${n}`) }, false],
    ],
  ],
  [
    "time",
    TimeEntryCreate,
    [
      ["960 minutes", { day: "2024-03-01", minutes: 960, narrative: "Drafting" }, true],
      ["961 minutes", { day: "2024-03-01", minutes: 961, narrative: "Drafting" }, false],
      ["0 minutes", { day: "2024-03-01", minutes: 0, narrative: "Drafting" }, false],
    ],
  ],
  [
    "time",
    ExpenseCreate,
    [
      ["0 cents", { day: "2024-03-01", amountCents: 0, description: "Copies" }, false],
      ["1,000,000,000 cents", { day: "2024-03-01", amountCents: 1000000000, description: "Copies" }, true],
    ],
  ],
  [
    "time",
    TimeEntryApproval,
    [
      ["no ids", { entryIds: [] }, false],
      ["501 ids", { entryIds: Array.from({ length: 501 }, (_, n) => `t${n}`) }, false],
    ],
  ],
  [
    "reports",
    AuditQuery,
    [
      ["limit 0", { limit: "0" }, false],
      ["limit 201", { limit: "201" }, false],
      ["the 30th of February", { from: "2024-02-30" }, false],
    ],
  ],
  [
    "discovery",
    DiscoveryRequestCreate,
    [
      ["a null title", { direction: "SERVED", kind: "PRODUCTION", title: null }, true],
      ["2,001 requests", { direction: "SERVED", kind: "PRODUCTION", requests: Array.from({ length: 2001 }, (_, n) => ({ number: n + 1, text: "t" })) }, false],
    ],
  ],
  [
    "discovery",
    DiscoveryRequestPatch,
    [
      ["a null title", { title: null }, false],
      ["a title of blanks", { title: "  " }, false],
    ],
  ],
  ["discovery", RequestItemsAppend, [["no items", { items: [] }, false]]],
  ["discovery", RequestItemPatch, [["a cleared admission", { admission: null }, true]]],
  [
    "productions",
    WithholdingUpdate,
    [
      ["withheld without a reason", { withheld: true }, false],
      ["released with a reason", { withheld: false, logReason: "Privileged" }, false],
    ],
  ],
  [
    "productions",
    BatesAssignment,
    [
      ["width 13", { start: 1, width: 13 }, false],
      ["start 0", { start: 0 }, false],
    ],
  ],
  ["productions", ProductionItemsAdd, [["no evidence ids", { evidenceIds: [] }, false]]],
  [
    "authority",
    AuthoritySearchQuery,
    [
      ["a query of blanks", { q: "   " }, false],
      ["page 51", { q: "fraud", page: "51" }, false],
      ["from 1699", { q: "fraud", from: "1699" }, false],
    ],
  ],
  ["authority", FolderCreate, [["client-shared", { name: "Key cases", visibility: "CLIENT_SHARED" }, false]]],
  ["authority", PropositionCreate, [["nine characters after trimming", { text: "  123456789  " }, false]]],
  ["authority", FolderItemCreate, [["a kind other than QUERY", { kind: "NOTE" }, false]]],
  [
    "composer",
    RevisionId,
    [
      ["nine digits", "123456789", true],
      ["the integer 0", 0, true],
      ["ten digits", "1234567890", false],
      ["a minus sign", "-1", false],
      ["a letter", "12a", false],
    ],
  ],
  [
    "composer",
    DocumentSave,
    [
      ["a service save", { baseVersionId: "3", content: { type: "doc" } }, true],
      ["a service save with a fingerprint", { baseVersionId: "3", content: {}, contentSha256: sha }, false],
      ["a firm-drive save", { baseVersionId: 3, location: "FIRM_DRIVE", contentSha256: sha, words: 10 }, true],
      ["a firm-drive save without its location", { baseVersionId: 3, contentSha256: sha, words: 10 }, false],
    ],
  ],
  [
    "composer",
    ExhibitDescription,
    [
      ["no description key", {}, false],
      ["a null description", { description: null }, true],
    ],
  ],
  ["composer", SuggestionDecision, [["an override of nine characters", { decision: "accept", override: " 123456789 " }, false]]],
  ["composer", DeepSearchRequest, [["a query of two characters", { query: " ab " }, false]]],
  [
    "firm",
    MemberInvite,
    [
      ["an address without a dot after the at sign", { name: "Ann", email: "ann@firm", role: "ATTORNEY" }, false],
      ["an address ending in an apostrophe", { name: "Ann", email: "ann'@firm.com", role: "ATTORNEY" }, false],
      ["a label starting with -", { name: "Ann", email: "ann@-firm.com", role: "ATTORNEY" }, false],
    ],
  ],
  [
    "firm",
    FilesSettingsPatch,
    [
      ["a cleared share label", { shareLabel: null }, true],
      ["a key not listed", { location: "FIRM_DRIVE" }, false],
    ],
  ],
  ["firm", ScreenCreate, [["an empty user id", { userId: "", reason: "Conflict" }, false]]],
  ["firm", MemberRoleUpdate, [["a role outside the desktop roles", { role: "CLIENT" }, false]]],
  [
    "assistant",
    AskRequest,
    [
      ["a question of two characters", { question: " hi " }, false],
      ["11 local texts", { question: "What?", localContext: Array.from({ length: 11 }, () => ({ evidenceId: "e", sha256: sha, text: "t" })) }, false],
      ["a local text with an extra key", { question: "What?", localContext: [{ evidenceId: "e", sha256: sha, text: "t", path: "/x" }] }, false],
    ],
  ],
  [
    "new matter",
    MatterCreate,
    [
      ["the form with an evidence prefix of 13", { from: "form", name: "Case", evidencePrefix: " ABCDEFGHIJKLM " }, false],
      ["the form with an empty prefix", { from: "form", name: "Case", evidencePrefix: "" }, true],
      ["the form carrying side", { from: "form", name: "Case", evidencePrefix: "AB", side: "PLAINTIFF" }, false],
      ["an unknown form", { from: "email", name: "Case" }, false],
    ],
  ],
  ["new matter", IngestionPicks, [["a negative fact index", { ...picks, facts: [-1] }, false]]],
])("%s bodies", (_group, schema, rows) => {
  it.each(rows)("%s → %s", (_label, body, ok) => {
    expect(validate(schema, body).ok).toBe(ok);
  });
});

describe("create defaults", () => {
  it.each<[string, AnySchema, unknown, Record<string, unknown>]>([
    ["a gap with only title and description", GapCreate, { title: "t", description: "d" }, { kind: "OTHER", severity: "MEDIUM" }],
    ["a damage without counts or expert", DamageCreate, { category: "INTEREST", theory: "Late" }, { countNumbers: [], expertNeeded: false }],
    ["a timer without a narrative", TimerStart, {}, { narrative: "" }],
    ["an entry without billable or source", TimeEntryCreate, { day: "2024-03-01", minutes: 6, narrative: "Call" }, { billable: true, source: "MANUAL" }],
    ["a request set without requests", DiscoveryRequestCreate, { direction: "RECEIVED", kind: "ADMISSION" }, { requests: [] }],
    ["Bates numbers with only a start", BatesAssignment, { start: 1 }, { prefix: "", width: 6, start: 1 }],
    ["suggestions without a status", SuggestionQuery, {}, { status: "PENDING", limit: 100 }],
    ["an evidence page without a query", EvidenceListQuery, {}, { limit: 100, sort: "code", order: "asc" }],
    ["a facts page without a limit", FactListQuery, {}, { limit: 200 }],
    ["an audit page without a limit", AuditQuery, {}, { limit: 100 }],
    ["a search with only q", AuthoritySearchQuery, { q: " fraud " }, { q: "fraud", mode: "keywords", type: "cases", court: "all", page: 1 }],
    [
      "a matter from a pleading without court, number or judge",
      MatterCreate,
      { from: "pleading", name: "A v B", plaintiffs: "A", defendants: "B", side: "PLAINTIFF" },
      { court: "", caseNumber: "", judge: "", juryDemand: false },
    ],
    ["an upload without a type", UploadStartRequest, { filename: "a.pdf", size: 1, sha256: sha }, { mimeType: "application/octet-stream" }],
  ])("%s", (_label, schema, body, expected) => {
    const result = validate(schema, body);
    expect(result.ok).toBe(true);
    if (result.ok) expect(result.value).toMatchObject(expected);
  });

  it("leaves a form matter's optional texts absent, not empty", () => {
    const result = validate(MatterCreate, { from: "form", name: "Case", evidencePrefix: "AB" });
    expect(result.ok && result.value).toEqual({ from: "form", name: "Case", evidencePrefix: "AB" });
  });

  it("stores an invited address trimmed and in lower case", () => {
    const result = validate(MemberInvite, { name: " Ann ", email: "  Ann.Lee@Firm.Example.COM ", role: "PARALEGAL" });
    expect(result.ok && result.value).toEqual({ name: "Ann", email: "ann.lee@firm.example.com", role: "PARALEGAL" });
  });
});
