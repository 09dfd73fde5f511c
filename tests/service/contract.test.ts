// Every call of the contract's route table, sent as a client would on a fresh demo case: each
// answers a success whose reply satisfies the table's reply schema (or is a file or stream where
// the table says so), and neither the request nor the reply breaks the contract.

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { fillPath, routeList, routes, type RouteName } from "../../web/model/routes";
import { validate, type AnySchema } from "../../web/model/schema";
import { assertNoBreaches, authorizeUrl, call, logMark, pkcePair, redirectUri, sha256, type Answer } from "./helpers.ts";
import { demoMatterId } from "./src/demo.ts";
import { startService, unhandledRoutes, type Service } from "./src/service.ts";

let service: Service;
before(async () => {
  service = await startService({ settings: { streamDelayMs: 0 } });
});
after(() => service.close());

type Ids = Record<string, string>;

interface Api {
  token: string;
  send(method: string, path: string, json?: unknown, headers?: Record<string, string>, body?: Buffer): Promise<Answer>;
}

interface Sample {
  params?: Ids;
  query?: Ids | ((ids: Ids) => Ids);
  body?: unknown | ((ids: Ids) => unknown);
  raw?: (ids: Ids) => { body: Buffer; type: string };
  // Whom to sign in as (the demo user by default); null sends no token.
  as?: string | null;
  before?: (api: Api, ids: Ids) => Promise<Ids | void>;
}

// The ids the demo case is known by; samples add or override what they need.
const ids: Ids = {
  matterId: demoMatterId,
  evidenceId: "ev_hfs_0022",
  annotationId: "ann_hfs_01",
  countNumber: "2",
  elementId: "el_hfs_3_1",
  gapId: "gap_hfs_02",
  factId: "fact_hfs_010",
  issueId: "iss_hfs_01",
  contradictionId: "con_hfs_01",
  witnessId: "per_hfs_03",
  questionId: "q_hfs_06",
  itemId: "et_hfs_05",
  personId: "per_hfs_08",
  affidavitId: "aff_hfs_01",
  eventId: "tl_hfs_08",
  transactionId: "tx_hfs_01",
  damageId: "dmg_hfs_02",
  ordinal: "2",
  entryId: "te_hfs_04",
  expenseId: "exp_hfs_02",
  rateId: "rate_hfs_03",
  slug: "chronology",
  part: "1",
  requestId: "req_hfs_02",
  setId: "draft",
  productionId: "prod_hfs_02",
  pleadingId: "plead_hfs_01",
  paragraphId: "par_hfs_c21",
  authorityId: "auth_hfs_01",
  folderId: "fold_hfs_01",
  propositionId: "prop_hfs_01",
  linkId: "pl_hfs_l1",
  documentId: "doc_hfs_01",
  versionId: "ver_hfs_01_2",
  commentId: "cmt_hfs_01",
  suggestionId: "sug_hfs_02",
  firmId: "firm_ashdown",
  userId: "usr_sam",
  screenId: "scr_hfs_01",
  ingestionId: "ing_hfs_01",
  deviceId: "dev_dana_mac",
};

const matterPath = `/api/v1/matters/${demoMatterId}`;
const hex = (text: string) => sha256(text);

async function openUpload(api: Api, bytes: Buffer): Promise<string> {
  const opened = await api.send("POST", `${matterPath}/uploads`, { filename: "Receiving log.txt", size: bytes.length, sha256: sha256(bytes), mimeType: "text/plain" });
  assert.ok(opened.status < 300, JSON.stringify(opened.body));
  return (opened.body as { uploadId: string }).uploadId;
}

const receivingLog = Buffer.from("2022-09-09 lot BR-7-2209 received at Dayton, 4,800 units\n");

async function firstEntry(api: Api, status: string): Promise<Ids> {
  const list = (await api.send("GET", `${matterPath}/time/entries`)).body as { items: { id: string; day: string; status: string }[] };
  const entry = list.items.find((e) => e.status === status)!;
  return { day: entry.day, entryId: entry.id };
}

async function factLinkId(api: Api, factId: string, kind: "evidence" | "witnesses"): Promise<Ids> {
  const detail = (await api.send("GET", `${matterPath}/facts/${factId}`)).body as { evidenceLinks: { linkId: string }[]; witnesses: { linkId: string }[] };
  return { factId, linkId: kind === "evidence" ? detail.evidenceLinks[0].linkId : detail.witnesses[0].linkId };
}

function multipart(boundary: string, bytes: Buffer): Buffer {
  return Buffer.concat([
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="Complaint.pdf"\r\nContent-Type: application/pdf\r\n\r\n`),
    bytes,
    Buffer.from(`\r\n--${boundary}--\r\n`),
  ]);
}

const samples = {
  meta: { as: null },
  authToken: {
    as: null,
    before: async () => {
      service.control.settings({ authorize: "approve" });
      const { verifier, challenge } = pkcePair();
      const reply = await fetch(authorizeUrl(service, challenge), { redirect: "manual" });
      const code = new URL(reply.headers.get("location")!).searchParams.get("code")!;
      return { code, verifier };
    },
    body: (x: Ids) => ({ code: x.code, codeVerifier: x.verifier, redirectUri, grantType: "authorization_code" }),
  },
  authRefresh: { as: null, before: async () => ({ refresh: service.control.signIn().refreshToken as string }), body: (x: Ids) => ({ refreshToken: x.refresh }) },
  authRevoke: { as: null, before: async () => ({ refresh: service.control.signIn().refreshToken as string }), body: (x: Ids) => ({ refreshToken: x.refresh }) },
  me: {},
  devices: {},
  deviceRevoke: { body: null },
  devicesRevokeOthers: { body: null },
  matters: {},
  matter: {},
  evidenceList: { query: { limit: "10", sort: "dateCreated", order: "desc" } },
  evidenceGet: {},
  evidencePatch: { params: { evidenceId: "ev_hfs_0026" }, body: { ifVersion: "1", custodian: "Raymond Cho", dateReceived: "2023-06-30" } },
  evidenceFlag: { body: { significance: "CRITICAL", note: "Lanz's own words." } },
  evidenceUnflag: { params: { evidenceId: "ev_hfs_0028" }, body: {} },
  annotationCreate: { body: { text: "Compare the time stamp with HFS-0027.", page: 1 } },
  annotationDelete: { body: {} },
  evidenceDownload: { query: { inline: "1" } },
  evidencePreview: { params: { evidenceId: "ev_hfs_0012" } },
  fingerprintMismatch: { body: { found: hex("another copy").toUpperCase() } },
  uploadRequest: {
    before: async (api: Api) => {
      const registered = await api.send("POST", `${matterPath}/evidence/register`, { filename: "Ledger.xlsx", size: 2048, sha256: hex("ledger"), relativePath: "Evidence/Ledger.xlsx" });
      return { evidenceId: (registered.body as { id: string }).id };
    },
    body: {},
  },
  counts: {},
  countGet: {},
  countPatch: { params: { countNumber: "3" }, body: { notes: "Pleaded in the alternative to Count II." } },
  elements: {},
  elementPatch: { body: { status: "PARTIALLY_SUPPORTED", attorneyAssessment: "Calder's website sells bearings to the trade." } },
  gaps: { query: { status: "RESOLVED" } },
  gapCreate: { body: { title: "No deposition of Victor Lanz yet", description: "Lanz signed both the deviation email and the certificate.", countNumber: 2 } },
  gapPatch: { body: { status: "RESOLVED" } },
  gapDelete: { params: { gapId: "gap_hfs_06" }, body: {} },
  facts: { query: { limit: "5", q: "lot" } },
  factGet: {},
  factCreate: { body: { statement: "Calder booked a $450,000.00 warranty reserve for lot 2209.", occurredAt: "2022-12-31", countNumber: 1 } },
  factPatch: { body: { ifVersion: "1", dateNote: "Per Keefe's Slack message", status: "CORROBORATED" } },
  factDelete: { params: { factId: "fact_hfs_012" }, body: {} },
  factEvidenceLink: { body: { evidenceId: "ev_hfs_0017", relation: "CORROBORATES", pinCite: "Findings" } },
  factEvidenceUnlink: { before: (api: Api) => factLinkId(api, "fact_hfs_009", "evidence"), body: {} },
  factWitnessLink: { body: { personId: "per_hfs_07", basis: "INFERENCE" } },
  factWitnessUnlink: { before: (api: Api) => factLinkId(api, "fact_hfs_009", "witnesses"), body: {} },
  issues: { query: { status: "RESOLVED" } },
  issueGet: {},
  issueCreate: { body: { title: "Ortiz's email may be hearsay within hearsay", note: "Check the party-admission route." } },
  issuePatch: { body: { status: "RESOLVED", resolution: "Kept off every production set." } },
  issueDelete: { params: { issueId: "iss_hfs_03" }, body: {} },
  contradictions: { query: { status: "OPEN" } },
  contradictionGet: {},
  contradictionPatch: { body: { status: "EXPLAINED", attorneyNote: "Ortiz wrote before the second-pass results." } },
  witnesses: {},
  witnessGet: {},
  witnessCreate: { body: { id: "tmp-witness-1", fullName: "Anita Brooks", role: "Receiving clerk", organization: "Harrow Freight Systems, Inc.", stance: "CLIENT" } },
  witnessPatch: { body: { ifVersion: "1", phone: "+1 937 555 0111", relationship: "Maintenance lead" } },
  witnessDelete: { params: { witnessId: "per_hfs_08" }, body: {} },
  witnessDesignate: { params: { witnessId: "per_hfs_08" }, body: { disclosureStatus: "DISCOVERABLE_INFORMATION_ONLY", designations: ["Fact witness"], attorneyApproved: false } },
  witnessOutline: { body: { sections: [{ title: "Line 3 failures", points: ["38 bearings", "lot 2209"] }] } },
  witnessInterviewNotes: { body: { sections: [{ title: "12 January call", text: "Confirmed the schedule." }] } },
  questionCreate: { body: { category: "FOUNDATION", question: "Where are the lubrication logs kept?" } },
  questionPatch: { body: { ordinal: 5 } },
  questionDelete: { params: { questionId: "q_hfs_07" }, body: {} },
  testimonyCreate: { body: { subject: "Lubrication logs", summary: "Keefe will identify the lubrication logs for line 3.", sourceType: "WITNESS_INTERVIEW" } },
  testimonyDelete: { body: {} },
  testimonyStatus: { params: { itemId: "et_hfs_06" }, body: { status: "ATTORNEY_APPROVED" } },
  people: {},
  personGet: {},
  personCreate: { body: { fullName: "Norvale Industrial Supply sales desk", organization: "Norvale Industrial Supply" } },
  personPatch: { body: { ifVersion: "1", aliases: ["Ray Cho"], identityVerified: false } },
  personDelete: { params: { personId: "per_hfs_09" }, body: {} },
  personResolve: { body: { fullName: "Raymond Cho", verificationSource: "Freightline's subpoena return" } },
  personMerge: { params: { personId: "per_hfs_09" }, body: { intoId: "per_hfs_05" } },
  affidavits: {},
  affidavitGet: {},
  affidavitReview: { body: { decision: "REVIEWING" } },
  uploadOpen: { body: { filename: "Receiving log.txt", size: receivingLog.length, sha256: sha256(receivingLog), mimeType: "text/plain" } },
  uploadChunk: {
    before: async (api: Api) => ({ uploadId: await openUpload(api, receivingLog) }),
    query: { offset: "0" },
    raw: () => ({ body: receivingLog, type: "application/octet-stream" }),
  },
  uploadStatus: { before: async (api: Api) => ({ uploadId: await openUpload(api, receivingLog) }) },
  uploadComplete: {
    before: async (api: Api) => {
      const uploadId = await openUpload(api, receivingLog);
      await api.send("PUT", `${matterPath}/uploads/${uploadId}?offset=0`, undefined, { "content-type": "application/octet-stream" }, receivingLog);
      return { uploadId };
    },
    body: { custodian: "Priya Raman" },
  },
  evidenceRegister: { body: { filename: "Lubrication schedule.pdf", size: 40960, sha256: hex("schedule"), relativePath: "Evidence/Lubrication schedule.pdf", mimeType: "application/pdf" } },
  timeline: {},
  timelineCreate: { body: { title: "Lanz deposition", occurredAt: "2023-10-03", evidenceCodes: ["HFS-0022"], peopleIds: ["per_hfs_05"] } },
  timelinePatch: { body: { confirmed: true, description: "Confirmed from the maintenance log." } },
  timelineDelete: { params: { eventId: "tl_hfs_11" }, body: {} },
  transactions: {},
  transactionGet: {},
  transactionCreate: { body: { kind: "FIAT_CHECK", status: "ASSERTED", amount: "4200.00", currency: "USD", purpose: "Freight surcharge refund", evidenceCodes: ["HFS-0006"] } },
  transactionPatch: { body: { ifVersion: "1", notes: "Bank statement HFS-0020." } },
  transactionDelete: { params: { transactionId: "tx_hfs_04" }, body: {} },
  damages: {},
  damageGet: {},
  damageCreate: { body: { category: "LATE_FEES", theory: "Late-delivery charges passed on by Harrow's customers.", countNumbers: [1] } },
  damagePatch: { body: { ifVersion: "1", amountClaimed: "172179.00", formula: "parcels × cost" } },
  damageDelete: { params: { damageId: "dmg_hfs_03" }, body: {} },
  damageInputCreate: { body: { label: "Weeks", value: "3", ordinal: 1 } },
  damageInputPatch: { body: { value: "1.92", evidenceCode: "HFS-0018" } },
  damageInputDelete: { params: { damageId: "dmg_hfs_03", ordinal: "3" }, body: {} },
  damageApprove: { body: { attorneyApproved: true, disclosureReady: false } },
  graph: {},
  timeEntries: { query: { from: "2020-01-01", to: "2099-12-31" } },
  timeEntryGet: {},
  timeEntryCreate: { body: { day: "2024-03-01", minutes: 48, narrative: "Call with Voss about the sample set" } },
  timeEntryPatch: { body: { minutes: 75, narrative: "Call with client (Bell) on damages" } },
  timeEntryDelete: { params: { entryId: "te_hfs_03" }, body: {} },
  timeDayApprove: { before: (api: Api) => firstEntry(api, "DRAFT"), body: (x: Ids) => ({ entryIds: [x.entryId] }) },
  timeDayUnapprove: { before: (api: Api) => firstEntry(api, "APPROVED"), body: (x: Ids) => ({ entryIds: [x.entryId] }) },
  timer: {},
  timerStart: { body: { narrative: "Draft reply brief" } },
  timerStop: { body: {} },
  timePeople: {},
  expenses: {},
  expenseCreate: { body: { day: "2024-03-04", amountCents: 12550, description: "Certified copies of the complaint" } },
  expensePatch: { body: { amountCents: 98000 } },
  expenseDelete: { params: { expenseId: "exp_hfs_03" }, body: {} },
  rates: {},
  rateCreate: { body: { userId: "usr_sam", matterId: demoMatterId, centsPerHour: 21000, effectiveFrom: "2025-01-01" } },
  ratePatch: { body: { centsPerHour: 44000 } },
  rateDelete: { params: { rateId: "rate_hfs_05" }, body: {} },
  ledes: { query: { from: "2000-01-01", to: "2099-12-31" } },
  timePing: { body: { screen: "Evidence", zone: "America/New_York" } },
  report: {},
  exportPlan: {},
  exportPart: {},
  audit: { query: { limit: "20" } },
  requests: {},
  requestGet: {},
  requestCreate: { body: { direction: "SERVED", kind: "ADMISSION", otherParty: "Calder Brightline Components LLC", requests: [{ number: 1, text: "Admit that QA-2209 is a true copy of Calder's quality report." }] } },
  requestPatch: { body: { notes: "Extension to respond agreed by email." } },
  requestDelete: { params: { requestId: "req_hfs_04" }, body: {} },
  requestItemsAppend: { body: { items: [{ text: "Identify every lot of BR-7 bearings shipped on a deviation." }] } },
  requestItemPatch: { params: { itemId: "rqi_hfs_08" }, body: { response: "Norvale Industrial Supply and Kettering Bearing Co." } },
  requestItemDelete: { params: { itemId: "rqi_hfs_09" }, body: {} },
  disclosures: {},
  disclosurePersonAdd: { body: { name: "Records custodian, Freightline Logistics", contact: "Through Freightline's counsel", subjects: "Dispatch records" } },
  disclosureDocumentAdd: { body: { category: "Carrier contracts", count: 2, bates: null } },
  disclosurePersonDelete: {
    before: async (api: Api) => ({ rowId: ((await api.send("POST", `${matterPath}/disclosures/draft/people`, { name: "A", contact: "B", subjects: "C" })).body as { id: string }).id }),
    body: {},
  },
  disclosureDocumentDelete: {
    before: async (api: Api) => ({ rowId: ((await api.send("POST", `${matterPath}/disclosures/draft/documents`, { category: "Photographs", count: 2 })).body as { id: string }).id }),
    body: {},
  },
  productions: {},
  productionGet: {},
  productionCreate: { body: { name: "Harrow's third production", recipient: "Stroud Kellerman LLP" } },
  productionDelete: { body: {} },
  productionItemsAdd: { body: { evidenceIds: ["ev_hfs_0030", "ev_hfs_0019"] } },
  productionItemWithhold: { params: { itemId: "pi_hfs_13" }, body: { withheld: true, logReason: "Contains drivers' personal data pending redaction." } },
  productionItemDelete: { params: { itemId: "pi_hfs_12" }, body: {} },
  privilegeLogPatch: { params: { entryId: "pl_hfs_02" }, body: { description: "Consulting expert's failure analysis prepared for counsel." } },
  productionStamp: { body: { prefix: "HFS", start: 42 } },
  productionProduce: {
    before: async (api: Api) => {
      await api.send("POST", `${matterPath}/productions/prod_hfs_02/stamp`, { prefix: "HFS", start: 42 });
    },
    body: { producedAt: "2024-04-02" },
  },
  productionDownload: { params: { productionId: "prod_hfs_01" } },
  pleadings: {},
  pleadingGet: {},
  pleadingMatrix: {},
  pleadingResponses: {},
  responseConfirm: { body: { answerId: "plead_hfs_02", kind: "ADMITTED", note: "Receipt and timeliness both admitted." } },
  responseUnconfirm: { params: { paragraphId: "par_hfs_c8" }, query: { answerId: "plead_hfs_02" }, body: {} },
  paragraphCountLink: { params: { paragraphId: "par_hfs_c16" }, body: { countNumber: 1 } },
  paragraphCountUnlink: { params: { paragraphId: "par_hfs_c8", countNumber: "1" }, body: {} },
  paragraphFactLink: { params: { paragraphId: "par_hfs_c16" }, body: { factId: "fact_hfs_006" } },
  paragraphFactUnlink: { params: { paragraphId: "par_hfs_c8", factId: "fact_hfs_001" }, body: {} },
  authorities: {},
  authoritySearch: { query: { q: "certificate conformance" } },
  authorityGet: {},
  folders: {},
  folderGet: {},
  folderCreate: { body: { name: "Merchantability" } },
  folderPatch: { body: { name: "Warranty, notice and certificates" } },
  folderDelete: { params: { folderId: "fold_hfs_02" }, body: {} },
  folderItemCreate: { body: { authorityId: "auth_hfs_02", note: "Reasonable time is a question of fact." } },
  folderItemDelete: { params: { itemId: "fi_hfs_01" }, body: {} },
  propositions: {},
  propositionCreate: { body: { text: "A merchant seller impliedly warrants that bearings are fit for ordinary use.", issue: "Merchantability" } },
  propositionPatch: { params: { propositionId: "prop_hfs_03" }, body: { issue: "Cover damages" } },
  propositionDelete: { params: { propositionId: "prop_hfs_03" }, body: {} },
  propositionLinkCreate: { params: { propositionId: "prop_hfs_03" }, body: { authorityId: "auth_hfs_03", relation: "SUPPORTS", pinCite: "121" } },
  propositionLinkPatch: { body: { pinCite: "410" } },
  propositionLinkDelete: { params: { propositionId: "prop_hfs_02", linkId: "pl_hfs_l3" }, body: {} },
  authorityMap: {},
  documents: {},
  courtFormats: {},
  documentCreate: { body: { templateKey: "brief", title: "Reply in support of partial summary judgment", formatKey: "us-ohsd" } },
  documentGet: {},
  documentSave: { body: { baseVersionId: "7", content: { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "Harrow moves for partial summary judgment." }] }] } } },
  documentPatch: { body: { title: "Motion for partial summary judgment (Count II)", trackChanges: false } },
  documentDelete: { params: { documentId: "doc_hfs_03" }, body: {} },
  documentDuplicate: { body: {} },
  documentLock: { body: {} },
  documentUnlock: { body: {} },
  versions: {},
  versionCreate: { body: { label: "Before Jordan's edits" } },
  versionDelete: { body: {} },
  versionRestore: { body: {} },
  comments: {},
  commentCreate: { body: { body: "Cite the QA report's page.", blockId: "b3", quote: "failed its hardness test" } },
  commentResolve: { body: { resolved: true } },
  commentDelete: { params: { commentId: "cmt_hfs_02" }, body: {} },
  exhibits: {},
  exhibitAdd: { body: { evidenceId: "ev_hfs_0028" } },
  exhibitsOrder: { body: { order: ["ev_hfs_0027", "ev_hfs_0022"], style: "letter" } },
  exhibitDescribe: { body: { description: "Lanz's email of 31 August 2022" } },
  exhibitRemove: { params: { evidenceId: "ev_hfs_0015" }, body: {} },
  composerAi: { body: { command: "draft", instruction: "Summarise Calder's knowledge of the deviation", paragraph: "hardness deviation lot 2209" } },
  composerAiDecide: {
    before: async (api: Api) => ({ suggestionId: ((await api.send("POST", `${matterPath}/composer/doc_hfs_01/ai`, { command: "concise", selection: "One. Two." })).body as { actionId: string }).actionId }),
    body: { decision: "accept" },
  },
  deepSearch: { body: { query: "hardness deviation" } },
  evidenceSuggest: { body: { text: "Calder certified conformance of lot 2209.", query: "certificate" } },
  documentCompare: { query: { from: "ver_hfs_01_1", to: "ver_hfs_01_2" } },
  documentExport: { query: { as: "pdf", final: "1" } },
  filingPackage: {},
  filesSettings: {},
  filesSettingsPatch: { as: "usr_alicia", body: { shareLabel: null, fingerprintCheck: "DAILY" } },
  firm: {},
  firmPatch: { as: "usr_alicia", body: { phone: "+1 216 555 0199" } },
  firmPeople: {},
  firmInvite: { as: "usr_alicia", body: { name: "Priya Anand", email: "  PAnand@AshdownPryce.example ", role: "PARALEGAL" } },
  firmRole: { as: "usr_alicia", body: { role: "ATTORNEY" } },
  firmDeactivate: { as: "usr_alicia", params: { userId: "usr_ben" }, body: null },
  screens: {},
  screenCreate: { body: { userId: "usr_sam", confidentiality: "AEO", reason: "Sam's brother works for Calder." } },
  screenDelete: { body: null },
  aiUsage: {},
  account: {},
  accountPatch: { body: { phone: "+1 216 555 0101" } },
  integrations: {},
  assistant: { body: { question: "What did Calder know about the hardness deviation?" } },
  agentRun: { body: { agent: "CONTRADICTION", task: "Look for contradictions about the outage." } },
  agentJob: {
    before: async (api: Api) => ({ jobId: ((await api.send("POST", `${matterPath}/agents/run`, { agent: "GAP", task: "Find gaps in Count III." })).body as { id: string }).id }),
  },
  suggestions: { query: { limit: "2" } },
  suggestionAccept: { body: {} },
  suggestionReject: { params: { suggestionId: "sug_hfs_03" }, body: {} },
  suggestionReopen: { params: { suggestionId: "sug_hfs_05" }, body: {} },
  firms: {},
  captionRead: {
    before: async (api: Api) => {
      const complaint = await api.send("GET", `${matterPath}/evidence/ev_hfs_0024/download`);
      return { complaint: complaint.bytes.toString("base64") };
    },
    raw: (x: Ids) => ({ body: multipart("----QuorvaJyxSample", Buffer.from(x.complaint, "base64")), type: "multipart/form-data; boundary=----QuorvaJyxSample" }),
  },
  matterCreate: { body: { from: "form", name: "Harrow v. Kettering Bearing", evidencePrefix: "HKB", practiceArea: "COMMERCIAL_CONTRACTS" } },
  pleadingRead: { params: { evidenceId: "ev_hfs_0024" }, query: { mode: "review" }, body: {} },
  ingestionApply: { body: { picks: { caseDetails: false, pleading: false, referenced: false, parties: [], counts: [], people: ["Rachel Imrie"], facts: [0], dates: [0] } } },
  dashboard: {},
} satisfies Record<RouteName, Sample>;

function eventsOf(text: string): string[] {
  return text
    .split("\n\n")
    .filter(Boolean)
    .map((block) => block.split("\n").find((line) => line.startsWith("event: "))?.slice(7) ?? "message");
}

async function signedIn(as: string | null | undefined): Promise<Api> {
  const token = as === null ? "" : (service.control.signIn(as ? { userId: as } : {}).accessToken as string);
  return {
    token,
    send: (method, path, json, headers = {}, body) => call(service, method, path, { token: token || undefined, json, headers, body }),
  };
}

describe("every call of the route table", () => {
  it("has a handler and a sample request for every route", () => {
    assert.deepEqual(unhandledRoutes, []);
    assert.deepEqual(Object.keys(samples).sort(), routeList.map((r) => r.name).sort());
  });

  for (const { name, route } of routeList) {
    it(`${name}: ${route.method} ${route.path}`, async () => {
      service.control.reset();
      const sample: Sample = samples[name];
      const api = await signedIn(sample.as);
      const found = { ...ids, ...sample.params, ...((await sample.before?.(api, { ...ids, ...sample.params })) ?? {}) };
      const mark = logMark(service);
      const query = typeof sample.query === "function" ? sample.query(found) : sample.query;
      const path = fillPath(route.path, found as never) + (query ? `?${new URLSearchParams(query)}` : "");
      const raw = sample.raw?.(found);
      const body = typeof sample.body === "function" ? sample.body(found) : sample.body;
      const headers: Record<string, string> = raw ? { "content-type": raw.type } : {};
      if (route.reply === "stream") headers.accept = "text/event-stream";
      const reply = await api.send(route.method, path, raw ? undefined : body, headers, raw?.body);

      assert.ok(reply.status >= 200 && reply.status < 300, `${reply.status} ${reply.bytes.toString().slice(0, 300)}`);
      const type = reply.headers.get("content-type") ?? "";
      const expected = routes[name].reply;
      if (expected === "file") {
        assert.doesNotMatch(type, /json/);
        assert.ok(reply.bytes.length > 0, "a file has content");
      } else if (expected === "stream") {
        assert.match(type, /^text\/event-stream/);
        const events = eventsOf(reply.bytes.toString());
        assert.ok(events.length > 0, "the stream has events");
        for (const event of events) assert.ok(route.events!.includes(event), `event ${event}`);
      } else if (expected === "none") {
        assert.ok(reply.status === 204 || reply.bytes.length === 0 || type.includes("json"), `a reply without content, not ${type}`);
      } else {
        const checked = validate(expected as AnySchema, reply.body);
        assert.ok(checked.ok, checked.ok ? "" : `${checked.issues[0].path}: ${checked.issues[0].message}`);
      }
      assertNoBreaches(service, mark);
    });
  }
});
