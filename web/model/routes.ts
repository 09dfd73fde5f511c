// One table of every call of the web service: method, path template, body,
// reply and query. Views build paths with `fillPath`; the stand-in web
// service finds the call of a request with `matchRoute` and checks its body
// and query with the schemas named here.

import * as assistant from "./assistant";
import * as authority from "./authority";
import * as chronology from "./chronology";
import * as claims from "./claims";
import { EmptyBody, IdReply, OkReply } from "./common";
import * as composer from "./composer";
import * as dashboard from "./dashboard";
import * as discovery from "./discovery";
import * as evidence from "./evidence";
import * as facts from "./facts";
import * as firm from "./firm";
import * as matters from "./matters";
import * as meta from "./meta";
import * as newMatter from "./newMatter";
import * as people from "./people";
import * as productions from "./productions";
import * as reports from "./reports";
import { day, oneOf, queryInteger, strict, type AnySchema, type Infer, type Input, type Issue, type ObjectSchema } from "./schema";
import * as time from "./time";
import * as uploads from "./uploads";

export type Method = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

/** A JSON body's schema, or: "none" (no body), "bytes" (an upload chunk), "multipart" (a one-shot file post). */
export type BodySpec = AnySchema | "none" | "bytes" | "multipart";

/** A JSON reply's schema, or: "file" (bytes saved or previewed), "stream" (server-sent events), "none" (no useful content). */
export type ReplySpec = AnySchema | "file" | "stream" | "none";

export interface Route<P extends string = string, B extends BodySpec = BodySpec, R extends ReplySpec = ReplySpec> {
  readonly method: Method;
  /** The path with ":name" for each id, such as "/api/v1/matters/:matterId/facts/:factId". */
  readonly path: P;
  readonly body: B;
  readonly reply: R;
  readonly query?: ObjectSchema<any>;
  /** Sent without the access token. */
  readonly anonymous?: boolean;
  /** The event names of a server-sent stream. */
  readonly events?: readonly string[];
  /** A query key whose presence turns the reply into a file. */
  readonly fileWith?: string;
}

type Extra = Pick<Route, "query" | "anonymous" | "events" | "fileWith">;

function get<const P extends string, const R extends ReplySpec>(path: P, reply: R, extra: Extra = {}): Route<P, "none", R> {
  return { method: "GET", path, body: "none", reply, ...extra };
}

function call<const P extends string, const B extends BodySpec, const R extends ReplySpec>(
  method: Exclude<Method, "GET">,
  path: P,
  body: B,
  reply: R,
  extra: Extra = {},
): Route<P, B, R> {
  return { method, path, body, reply, ...extra };
}

/** Flag with a significance and its note, or with an empty object. */
const EvidenceFlagBody = oneOf([evidence.SignificanceUpdate, strict({})]);

export const routes = {
  // Service metadata, sign-in tokens, devices and the signed-in user
  meta: get("/api/v1/meta", meta.Meta, { anonymous: true }),
  authToken: call("POST", "/api/v1/auth/token", meta.TokenRequest, meta.TokenReply, { anonymous: true }),
  authRefresh: call("POST", "/api/v1/auth/refresh", meta.RefreshRequest, meta.TokenReply, { anonymous: true }),
  authRevoke: call("POST", "/api/v1/auth/revoke", meta.RevokeRequest, OkReply, { anonymous: true }),
  me: get("/api/v1/me", meta.Me),
  devices: get("/api/v1/devices", meta.DeviceList),
  deviceRevoke: call("DELETE", "/api/v1/devices/:deviceId", EmptyBody, meta.RevokedCount),
  devicesRevokeOthers: call("DELETE", "/api/v1/devices", EmptyBody, meta.RevokedCount),

  // Matters
  matters: get("/api/v1/matters", matters.MatterList),
  matter: get("/api/v1/matters/:matterId", matters.MatterDetail),

  // Evidence items and annotations
  evidenceList: get("/api/v1/matters/:matterId/evidence", evidence.EvidencePage, { query: evidence.EvidenceListQuery }),
  evidenceGet: get("/api/v1/matters/:matterId/evidence/:evidenceId", evidence.EvidenceDetail),
  evidencePatch: call("PATCH", "/api/v1/matters/:matterId/evidence/:evidenceId", evidence.EvidencePatch, evidence.EvidenceDetail),
  evidenceFlag: call("POST", "/api/v1/matters/:matterId/evidence/:evidenceId/flag", EvidenceFlagBody, evidence.EvidenceDetail),
  evidenceUnflag: call("DELETE", "/api/v1/matters/:matterId/evidence/:evidenceId/flag", EmptyBody, evidence.EvidenceDetail),
  annotationCreate: call(
    "POST",
    "/api/v1/matters/:matterId/evidence/:evidenceId/annotations",
    evidence.AnnotationCreate,
    evidence.AnnotationCreated,
  ),
  annotationDelete: call("DELETE", "/api/v1/matters/:matterId/evidence/:evidenceId/annotations/:annotationId", EmptyBody, "none"),
  evidenceDownload: get("/api/v1/matters/:matterId/evidence/:evidenceId/download", "file", { query: evidence.DownloadQuery }),
  evidencePreview: get("/api/v1/matters/:matterId/evidence/:evidenceId/preview", "file"),
  fingerprintMismatch: call(
    "POST",
    "/api/v1/matters/:matterId/evidence/:evidenceId/fingerprint-mismatch",
    evidence.FingerprintMismatch,
    "none",
  ),
  uploadRequest: call("POST", "/api/v1/matters/:matterId/evidence/:evidenceId/upload-request", EmptyBody, evidence.NotifiedCount),

  // Counts, elements and gaps
  counts: get("/api/v1/matters/:matterId/counts", claims.CountList),
  countGet: get("/api/v1/matters/:matterId/counts/:countNumber", claims.CountDetail),
  countPatch: call("PATCH", "/api/v1/matters/:matterId/counts/:countNumber", claims.CountPatch, claims.CountDetail),
  elements: get("/api/v1/matters/:matterId/elements", claims.ElementList),
  elementPatch: call("PATCH", "/api/v1/matters/:matterId/elements/:elementId", claims.ElementPatch, claims.ElementDetail),
  gaps: get("/api/v1/matters/:matterId/gaps", claims.GapList, { query: claims.GapListQuery }),
  gapCreate: call("POST", "/api/v1/matters/:matterId/gaps", claims.GapCreate, claims.Gap),
  gapPatch: call("PATCH", "/api/v1/matters/:matterId/gaps/:gapId", claims.GapPatch, claims.Gap),
  gapDelete: call("DELETE", "/api/v1/matters/:matterId/gaps/:gapId", EmptyBody, OkReply),

  // Facts, issues and contradictions
  facts: get("/api/v1/matters/:matterId/facts", facts.FactPage, { query: facts.FactListQuery }),
  factGet: get("/api/v1/matters/:matterId/facts/:factId", facts.FactDetail),
  factCreate: call("POST", "/api/v1/matters/:matterId/facts", facts.FactCreate, facts.FactDetail),
  factPatch: call("PATCH", "/api/v1/matters/:matterId/facts/:factId", facts.FactPatch, facts.FactDetail),
  factDelete: call("DELETE", "/api/v1/matters/:matterId/facts/:factId", EmptyBody, OkReply),
  factEvidenceLink: call(
    "POST",
    "/api/v1/matters/:matterId/facts/:factId/evidence",
    facts.FactEvidenceLinkCreate,
    facts.FactEvidenceLink,
  ),
  factEvidenceUnlink: call("DELETE", "/api/v1/matters/:matterId/facts/:factId/evidence/:linkId", EmptyBody, OkReply),
  factWitnessLink: call(
    "POST",
    "/api/v1/matters/:matterId/facts/:factId/witnesses",
    facts.FactWitnessLinkCreate,
    facts.FactWitnessLink,
  ),
  factWitnessUnlink: call("DELETE", "/api/v1/matters/:matterId/facts/:factId/witnesses/:linkId", EmptyBody, OkReply),
  issues: get("/api/v1/matters/:matterId/issues", facts.IssueList, { query: facts.IssueListQuery }),
  issueGet: get("/api/v1/matters/:matterId/issues/:issueId", facts.IssueDetail),
  issueCreate: call("POST", "/api/v1/matters/:matterId/issues", facts.IssueCreate, facts.IssueDetail),
  issuePatch: call("PATCH", "/api/v1/matters/:matterId/issues/:issueId", facts.IssuePatch, facts.IssueDetail),
  issueDelete: call("DELETE", "/api/v1/matters/:matterId/issues/:issueId", EmptyBody, OkReply),
  contradictions: get("/api/v1/matters/:matterId/contradictions", facts.ContradictionList, { query: facts.ContradictionListQuery }),
  contradictionGet: get("/api/v1/matters/:matterId/contradictions/:contradictionId", facts.ContradictionDetail),
  contradictionPatch: call(
    "PATCH",
    "/api/v1/matters/:matterId/contradictions/:contradictionId",
    facts.ContradictionPatch,
    facts.ContradictionDetail,
  ),

  // People, witnesses and affidavits
  witnesses: get("/api/v1/matters/:matterId/witnesses", people.WitnessList),
  witnessGet: get("/api/v1/matters/:matterId/witnesses/:witnessId", people.WitnessDetail),
  witnessCreate: call("POST", "/api/v1/matters/:matterId/witnesses", people.WitnessCreate, people.WitnessDetail),
  witnessPatch: call("PATCH", "/api/v1/matters/:matterId/witnesses/:witnessId", people.WitnessPatch, people.WitnessDetail),
  witnessDelete: call("DELETE", "/api/v1/matters/:matterId/witnesses/:witnessId", EmptyBody, OkReply),
  witnessDesignate: call(
    "POST",
    "/api/v1/matters/:matterId/witnesses/:witnessId/designate",
    people.WitnessDesignationUpdate,
    people.WitnessDetail,
  ),
  witnessOutline: call("PUT", "/api/v1/matters/:matterId/witnesses/:witnessId/outline", people.WitnessSections, people.WitnessSections),
  witnessInterviewNotes: call(
    "PUT",
    "/api/v1/matters/:matterId/witnesses/:witnessId/interview-notes",
    people.WitnessSections,
    people.WitnessSections,
  ),
  questionCreate: call(
    "POST",
    "/api/v1/matters/:matterId/witnesses/:witnessId/questions",
    people.QuestionCreate,
    people.InterviewQuestion,
  ),
  questionPatch: call(
    "PATCH",
    "/api/v1/matters/:matterId/witnesses/:witnessId/questions/:questionId",
    people.QuestionPatch,
    people.InterviewQuestion,
  ),
  questionDelete: call("DELETE", "/api/v1/matters/:matterId/witnesses/:witnessId/questions/:questionId", EmptyBody, OkReply),
  testimonyCreate: call(
    "POST",
    "/api/v1/matters/:matterId/witnesses/:witnessId/expected",
    people.TestimonyCreate,
    people.ExpectedTestimony,
  ),
  testimonyDelete: call("DELETE", "/api/v1/matters/:matterId/witnesses/:witnessId/expected/:itemId", EmptyBody, OkReply),
  testimonyStatus: call(
    "POST",
    "/api/v1/matters/:matterId/witnesses/:witnessId/expected/:itemId/status",
    people.TestimonyStatusUpdate,
    people.ExpectedTestimony,
  ),
  people: get("/api/v1/matters/:matterId/people", people.PersonList),
  personGet: get("/api/v1/matters/:matterId/people/:personId", people.PersonDetail),
  personCreate: call("POST", "/api/v1/matters/:matterId/people", people.PersonCreate, people.PersonDetail),
  personPatch: call("PATCH", "/api/v1/matters/:matterId/people/:personId", people.PersonPatch, people.PersonDetail),
  personDelete: call("DELETE", "/api/v1/matters/:matterId/people/:personId", EmptyBody, OkReply),
  personResolve: call("POST", "/api/v1/matters/:matterId/people/:personId/resolve", people.IdentityVerification, people.PersonDetail),
  personMerge: call("POST", "/api/v1/matters/:matterId/people/:personId/merge", people.PersonMerge, people.PersonDetail),
  affidavits: get("/api/v1/matters/:matterId/affidavits", people.AffidavitList),
  affidavitGet: get("/api/v1/matters/:matterId/affidavits/:affidavitId", people.AffidavitDetail),
  affidavitReview: call(
    "POST",
    "/api/v1/matters/:matterId/affidavits/:affidavitId/review",
    people.AffidavitReview,
    people.AffidavitDetail,
  ),

  // Uploads and firm-drive registration
  uploadOpen: call("POST", "/api/v1/matters/:matterId/uploads", uploads.UploadStartRequest, uploads.UploadStatus),
  uploadChunk: call("PUT", "/api/v1/matters/:matterId/uploads/:uploadId", "bytes", uploads.UploadStatus, {
    query: uploads.UploadChunkQuery,
  }),
  uploadStatus: get("/api/v1/matters/:matterId/uploads/:uploadId", uploads.UploadStatus),
  uploadComplete: call("POST", "/api/v1/matters/:matterId/uploads/:uploadId/complete", uploads.UploadFields, uploads.UploadResult),
  evidenceRegister: call("POST", "/api/v1/matters/:matterId/evidence/register", uploads.DriveRegisterRequest, evidence.EvidenceDetail),

  // Timeline, transactions, damages and the case graph
  timeline: get("/api/v1/matters/:matterId/timeline", chronology.TimelineEventList),
  timelineCreate: call("POST", "/api/v1/matters/:matterId/timeline", chronology.TimelineEventCreate, chronology.TimelineEvent),
  timelinePatch: call("PATCH", "/api/v1/matters/:matterId/timeline/:eventId", chronology.TimelineEventPatch, chronology.TimelineEvent),
  timelineDelete: call("DELETE", "/api/v1/matters/:matterId/timeline/:eventId", EmptyBody, OkReply),
  transactions: get("/api/v1/matters/:matterId/transactions", chronology.TransactionList),
  transactionGet: get("/api/v1/matters/:matterId/transactions/:transactionId", chronology.Transaction),
  transactionCreate: call("POST", "/api/v1/matters/:matterId/transactions", chronology.TransactionCreate, chronology.Transaction),
  transactionPatch: call(
    "PATCH",
    "/api/v1/matters/:matterId/transactions/:transactionId",
    chronology.TransactionPatch,
    chronology.Transaction,
  ),
  transactionDelete: call("DELETE", "/api/v1/matters/:matterId/transactions/:transactionId", EmptyBody, OkReply),
  damages: get("/api/v1/matters/:matterId/damages", chronology.DamageList),
  damageGet: get("/api/v1/matters/:matterId/damages/:damageId", chronology.Damage),
  damageCreate: call("POST", "/api/v1/matters/:matterId/damages", chronology.DamageCreate, chronology.Damage),
  damagePatch: call("PATCH", "/api/v1/matters/:matterId/damages/:damageId", chronology.DamagePatch, chronology.Damage),
  damageDelete: call("DELETE", "/api/v1/matters/:matterId/damages/:damageId", EmptyBody, OkReply),
  damageInputCreate: call("POST", "/api/v1/matters/:matterId/damages/:damageId/inputs", chronology.DamageInputCreate, chronology.Damage),
  damageInputPatch: call(
    "PATCH",
    "/api/v1/matters/:matterId/damages/:damageId/inputs/:ordinal",
    chronology.DamageInputPatch,
    chronology.Damage,
  ),
  damageInputDelete: call("DELETE", "/api/v1/matters/:matterId/damages/:damageId/inputs/:ordinal", EmptyBody, chronology.Damage),
  damageApprove: call("POST", "/api/v1/matters/:matterId/damages/:damageId/approve", chronology.DamageApprovalBody, chronology.Damage),
  graph: get("/api/v1/matters/:matterId/graph", chronology.CaseGraphData),

  // Time and billing
  timeEntries: get("/api/v1/matters/:matterId/time/entries", time.TimeEntryList, { query: time.DayRangeQuery }),
  timeEntryGet: get("/api/v1/matters/:matterId/time/entries/:entryId", time.TimeEntry),
  timeEntryCreate: call("POST", "/api/v1/matters/:matterId/time/entries", time.TimeEntryCreate, time.TimeEntry),
  timeEntryPatch: call("PATCH", "/api/v1/matters/:matterId/time/entries/:entryId", time.TimeEntryPatch, time.TimeEntry),
  timeEntryDelete: call("DELETE", "/api/v1/matters/:matterId/time/entries/:entryId", EmptyBody, OkReply),
  timeDayApprove: call("POST", "/api/v1/matters/:matterId/time/days/:day/approve", time.TimeEntryApproval, time.ChangedEntries),
  timeDayUnapprove: call("POST", "/api/v1/matters/:matterId/time/days/:day/unapprove", time.TimeEntryApproval, time.ChangedEntries),
  timer: get("/api/v1/matters/:matterId/time/timer", time.TimerState),
  timerStart: call("POST", "/api/v1/matters/:matterId/time/timer/start", time.TimerStart, time.TimeEntry),
  timerStop: call("POST", "/api/v1/matters/:matterId/time/timer/stop", EmptyBody, time.TimeEntry),
  timePeople: get("/api/v1/matters/:matterId/time/people", time.TimePeopleList),
  expenses: get("/api/v1/matters/:matterId/time/expenses", time.ExpenseList, { query: time.DayRangeQuery }),
  expenseCreate: call("POST", "/api/v1/matters/:matterId/time/expenses", time.ExpenseCreate, time.Expense),
  expensePatch: call("PATCH", "/api/v1/matters/:matterId/time/expenses/:expenseId", time.ExpensePatch, time.Expense),
  expenseDelete: call("DELETE", "/api/v1/matters/:matterId/time/expenses/:expenseId", EmptyBody, OkReply),
  rates: get("/api/v1/matters/:matterId/time/rates", time.RateList),
  rateCreate: call("POST", "/api/v1/matters/:matterId/time/rates", time.RateCreate, time.Rate),
  ratePatch: call("PATCH", "/api/v1/matters/:matterId/time/rates/:rateId", time.RatePatch, time.Rate),
  rateDelete: call("DELETE", "/api/v1/matters/:matterId/time/rates/:rateId", EmptyBody, OkReply),
  ledes: get("/api/v1/matters/:matterId/time/ledes", "file", { query: time.LedesQuery }),
  timePing: call("POST", "/api/v1/matters/:matterId/time/ping", time.TimePing, "none"),

  // Reports, case export and the audit log
  report: get("/api/v1/matters/:matterId/reports/:slug", reports.Report, { query: reports.ReportQuery, fileWith: "format" }),
  exportPlan: get("/api/v1/matters/:matterId/export", reports.ExportPlan),
  exportPart: get("/api/v1/matters/:matterId/export/parts/:part", "file"),
  audit: get("/api/v1/matters/:matterId/audit", reports.AuditPage, { query: reports.AuditQuery }),

  // Discovery requests and disclosures
  requests: get("/api/v1/matters/:matterId/requests", discovery.DiscoveryRequestList),
  requestGet: get("/api/v1/matters/:matterId/requests/:requestId", discovery.DiscoveryRequestDetail),
  requestCreate: call("POST", "/api/v1/matters/:matterId/requests", discovery.DiscoveryRequestCreate, discovery.DiscoveryRequestDetail),
  requestPatch: call(
    "PATCH",
    "/api/v1/matters/:matterId/requests/:requestId",
    discovery.DiscoveryRequestPatch,
    discovery.DiscoveryRequestDetail,
  ),
  requestDelete: call("DELETE", "/api/v1/matters/:matterId/requests/:requestId", EmptyBody, OkReply),
  requestItemsAppend: call(
    "POST",
    "/api/v1/matters/:matterId/requests/:requestId/items",
    discovery.RequestItemsAppend,
    discovery.DiscoveryRequestDetail,
  ),
  requestItemPatch: call(
    "PATCH",
    "/api/v1/matters/:matterId/requests/:requestId/items/:itemId",
    discovery.RequestItemPatch,
    discovery.DiscoveryRequestItem,
  ),
  requestItemDelete: call("DELETE", "/api/v1/matters/:matterId/requests/:requestId/items/:itemId", EmptyBody, OkReply),
  disclosures: get("/api/v1/matters/:matterId/disclosures", discovery.DisclosureDraft),
  disclosurePersonAdd: call("POST", "/api/v1/matters/:matterId/disclosures/:setId/people", discovery.DisclosureRow, discovery.DisclosureRow),
  disclosureDocumentAdd: call(
    "POST",
    "/api/v1/matters/:matterId/disclosures/:setId/documents",
    discovery.DisclosureRow,
    discovery.DisclosureRow,
  ),
  disclosurePersonDelete: call("DELETE", "/api/v1/matters/:matterId/disclosures/:setId/people/:rowId", EmptyBody, OkReply),
  disclosureDocumentDelete: call("DELETE", "/api/v1/matters/:matterId/disclosures/:setId/documents/:rowId", EmptyBody, OkReply),

  // Productions and pleadings
  productions: get("/api/v1/matters/:matterId/productions", productions.ProductionList),
  productionGet: get("/api/v1/matters/:matterId/productions/:productionId", productions.ProductionDetail),
  productionCreate: call("POST", "/api/v1/matters/:matterId/productions", productions.ProductionCreate, productions.ProductionDetail),
  productionDelete: call("DELETE", "/api/v1/matters/:matterId/productions/:productionId", EmptyBody, OkReply),
  productionItemsAdd: call(
    "POST",
    "/api/v1/matters/:matterId/productions/:productionId/items",
    productions.ProductionItemsAdd,
    productions.ProductionDetail,
  ),
  productionItemWithhold: call(
    "PATCH",
    "/api/v1/matters/:matterId/productions/:productionId/items/:itemId",
    productions.WithholdingUpdate,
    productions.ProductionItem,
  ),
  productionItemDelete: call("DELETE", "/api/v1/matters/:matterId/productions/:productionId/items/:itemId", EmptyBody, OkReply),
  privilegeLogPatch: call(
    "PATCH",
    "/api/v1/matters/:matterId/productions/:productionId/privilege-log/:entryId",
    productions.PrivilegeLogPatch,
    productions.PrivilegeLogEntry,
  ),
  productionStamp: call(
    "POST",
    "/api/v1/matters/:matterId/productions/:productionId/stamp",
    productions.BatesAssignment,
    productions.ProductionDetail,
  ),
  productionProduce: call(
    "POST",
    "/api/v1/matters/:matterId/productions/:productionId/produce",
    productions.ProductionProduced,
    productions.ProductionDetail,
  ),
  productionDownload: get("/api/v1/matters/:matterId/productions/:productionId/download", "file"),
  pleadings: get("/api/v1/matters/:matterId/pleadings", productions.PleadingList),
  pleadingGet: get("/api/v1/matters/:matterId/pleadings/:pleadingId", productions.PleadingDetail),
  pleadingMatrix: get("/api/v1/matters/:matterId/pleadings/matrix", productions.PleadingMatrix),
  pleadingResponses: get("/api/v1/matters/:matterId/pleadings/responses", productions.ResponseMatrix),
  responseConfirm: call(
    "PUT",
    "/api/v1/matters/:matterId/pleadings/:pleadingId/paragraphs/:paragraphId/response",
    productions.ResponseConfirmation,
    productions.ParagraphResponse,
  ),
  responseUnconfirm: call(
    "DELETE",
    "/api/v1/matters/:matterId/pleadings/:pleadingId/paragraphs/:paragraphId/response",
    EmptyBody,
    OkReply,
    { query: productions.ResponseUnconfirm },
  ),
  paragraphCountLink: call(
    "POST",
    "/api/v1/matters/:matterId/pleadings/:pleadingId/paragraphs/:paragraphId/counts",
    productions.CountNumberBody,
    productions.PleadingParagraph,
  ),
  paragraphCountUnlink: call(
    "DELETE",
    "/api/v1/matters/:matterId/pleadings/:pleadingId/paragraphs/:paragraphId/counts/:countNumber",
    EmptyBody,
    OkReply,
  ),
  paragraphFactLink: call(
    "POST",
    "/api/v1/matters/:matterId/pleadings/:pleadingId/paragraphs/:paragraphId/facts",
    productions.FactIdBody,
    productions.PleadingParagraph,
  ),
  paragraphFactUnlink: call(
    "DELETE",
    "/api/v1/matters/:matterId/pleadings/:pleadingId/paragraphs/:paragraphId/facts/:factId",
    EmptyBody,
    OkReply,
  ),

  // Legal authority
  authorities: get("/api/v1/matters/:matterId/authority", authority.AuthorityList),
  authoritySearch: get("/api/v1/matters/:matterId/authority/search", authority.AuthoritySearchResult, {
    query: authority.AuthoritySearchQuery,
  }),
  authorityGet: get("/api/v1/matters/:matterId/authority/:authorityId", authority.AuthorityDetail),
  folders: get("/api/v1/matters/:matterId/authority/folders", authority.FolderList),
  folderGet: get("/api/v1/matters/:matterId/authority/folders/:folderId", authority.FolderDetail),
  folderCreate: call("POST", "/api/v1/matters/:matterId/authority/folders", authority.FolderCreate, authority.FolderSummary),
  folderPatch: call("PATCH", "/api/v1/matters/:matterId/authority/folders/:folderId", authority.FolderPatch, authority.FolderSummary),
  folderDelete: call("DELETE", "/api/v1/matters/:matterId/authority/folders/:folderId", EmptyBody, OkReply),
  folderItemCreate: call("POST", "/api/v1/matters/:matterId/authority/folders/:folderId/items", authority.FolderItemCreate, IdReply),
  folderItemDelete: call("DELETE", "/api/v1/matters/:matterId/authority/folders/:folderId/items/:itemId", EmptyBody, OkReply),
  propositions: get("/api/v1/matters/:matterId/authority/propositions", authority.PropositionList),
  propositionCreate: call("POST", "/api/v1/matters/:matterId/authority/propositions", authority.PropositionCreate, IdReply),
  propositionPatch: call(
    "PATCH",
    "/api/v1/matters/:matterId/authority/propositions/:propositionId",
    authority.PropositionPatch,
    IdReply,
  ),
  propositionDelete: call("DELETE", "/api/v1/matters/:matterId/authority/propositions/:propositionId", EmptyBody, OkReply),
  propositionLinkCreate: call(
    "POST",
    "/api/v1/matters/:matterId/authority/propositions/:propositionId/links",
    authority.PropositionLinkCreate,
    IdReply,
  ),
  propositionLinkPatch: call(
    "PATCH",
    "/api/v1/matters/:matterId/authority/propositions/:propositionId/links/:linkId",
    authority.PropositionLinkPatch,
    IdReply,
  ),
  propositionLinkDelete: call(
    "DELETE",
    "/api/v1/matters/:matterId/authority/propositions/:propositionId/links/:linkId",
    EmptyBody,
    OkReply,
  ),
  authorityMap: get("/api/v1/matters/:matterId/authority/map", authority.AuthorityMap),

  // Composer documents
  documents: get("/api/v1/matters/:matterId/composer", composer.DocumentList),
  courtFormats: get("/api/v1/matters/:matterId/composer/formats", composer.CourtFormatList),
  documentCreate: call("POST", "/api/v1/matters/:matterId/composer", composer.DocumentCreate, composer.DocumentMeta),
  documentGet: get("/api/v1/matters/:matterId/composer/:documentId", composer.ComposerDocument),
  documentSave: call("PUT", "/api/v1/matters/:matterId/composer/:documentId", composer.DocumentSave, composer.SaveResult),
  documentPatch: call("PATCH", "/api/v1/matters/:matterId/composer/:documentId", composer.DocumentPatch, composer.DocumentMeta),
  documentDelete: call("DELETE", "/api/v1/matters/:matterId/composer/:documentId", EmptyBody, OkReply),
  documentDuplicate: call("POST", "/api/v1/matters/:matterId/composer/:documentId/duplicate", EmptyBody, composer.DocumentMeta),
  documentLock: call("POST", "/api/v1/matters/:matterId/composer/:documentId/lock", EmptyBody, composer.LockReply),
  documentUnlock: call("DELETE", "/api/v1/matters/:matterId/composer/:documentId/lock", EmptyBody, OkReply),
  versions: get("/api/v1/matters/:matterId/composer/:documentId/versions", composer.VersionList),
  versionCreate: call("POST", "/api/v1/matters/:matterId/composer/:documentId/versions", composer.VersionLabel, composer.Version),
  versionDelete: call("DELETE", "/api/v1/matters/:matterId/composer/:documentId/versions/:versionId", EmptyBody, OkReply),
  versionRestore: call(
    "POST",
    "/api/v1/matters/:matterId/composer/:documentId/versions/:versionId/restore",
    composer.DocumentLocationBody,
    composer.VersionContent,
  ),
  comments: get("/api/v1/matters/:matterId/composer/:documentId/comments", composer.DocumentReview),
  commentCreate: call("POST", "/api/v1/matters/:matterId/composer/:documentId/comments", composer.CommentCreate, IdReply),
  commentResolve: call(
    "PATCH",
    "/api/v1/matters/:matterId/composer/:documentId/comments/:commentId",
    composer.CommentResolve,
    composer.CommentThread,
  ),
  commentDelete: call("DELETE", "/api/v1/matters/:matterId/composer/:documentId/comments/:commentId", EmptyBody, OkReply),
  exhibits: get("/api/v1/matters/:matterId/composer/:documentId/exhibits", composer.ExhibitList),
  exhibitAdd: call("POST", "/api/v1/matters/:matterId/composer/:documentId/exhibits", composer.ExhibitAdd, composer.ExhibitRef),
  exhibitsOrder: call("PATCH", "/api/v1/matters/:matterId/composer/:documentId/exhibits", composer.ExhibitOrder, composer.ExhibitList),
  exhibitDescribe: call(
    "PATCH",
    "/api/v1/matters/:matterId/composer/:documentId/exhibits/:evidenceId",
    composer.ExhibitDescription,
    composer.Exhibit,
  ),
  exhibitRemove: call("DELETE", "/api/v1/matters/:matterId/composer/:documentId/exhibits/:evidenceId", EmptyBody, OkReply),
  composerAi: call("POST", "/api/v1/matters/:matterId/composer/:documentId/ai", composer.AiCommandRequest, composer.AiCommandResult),
  composerAiDecide: call(
    "POST",
    "/api/v1/matters/:matterId/composer/:documentId/ai/:suggestionId",
    composer.SuggestionDecision,
    OkReply,
  ),
  deepSearch: call(
    "POST",
    "/api/v1/matters/:matterId/composer/:documentId/deep-search",
    composer.DeepSearchRequest,
    composer.DeepSearchResult,
  ),
  evidenceSuggest: call(
    "POST",
    "/api/v1/matters/:matterId/composer/:documentId/evidence",
    composer.EvidenceSuggestRequest,
    composer.EvidenceSuggestions,
  ),
  documentCompare: get("/api/v1/matters/:matterId/composer/:documentId/compare", composer.CompareResult, {
    query: composer.CompareQuery,
    fileWith: "as",
  }),
  documentExport: get("/api/v1/matters/:matterId/composer/:documentId/export", "file", { query: composer.ExportQuery }),
  filingPackage: get("/api/v1/matters/:matterId/composer/:documentId/filing-package", "file"),

  // Firm, account, file settings and integrations
  filesSettings: get("/api/v1/matters/:matterId/files-settings", firm.FilesSettings),
  filesSettingsPatch: call("PATCH", "/api/v1/matters/:matterId/files-settings", firm.FilesSettingsPatch, firm.FilesSettings),
  firm: get("/api/v1/matters/:matterId/firm", firm.Firm),
  firmPatch: call("PATCH", "/api/v1/matters/:matterId/firm", firm.FirmPatch, firm.Firm),
  firmPeople: get("/api/v1/matters/:matterId/firm/people", firm.FirmMemberList),
  firmInvite: call("POST", "/api/v1/matters/:matterId/firm/people", firm.MemberInvite, firm.FirmMember),
  firmRole: call("PATCH", "/api/v1/matters/:matterId/firm/people/:userId", firm.MemberRoleUpdate, firm.FirmMember),
  firmDeactivate: call("DELETE", "/api/v1/matters/:matterId/firm/people/:userId", EmptyBody, OkReply),
  screens: get("/api/v1/matters/:matterId/screens", firm.ScreenList),
  screenCreate: call("POST", "/api/v1/matters/:matterId/screens", firm.ScreenCreate, firm.Screen),
  screenDelete: call("DELETE", "/api/v1/matters/:matterId/screens/:screenId", EmptyBody, OkReply),
  aiUsage: get("/api/v1/matters/:matterId/firm/ai-usage", firm.AiUsage),
  account: get("/api/v1/account", firm.Account),
  accountPatch: call("PATCH", "/api/v1/account", firm.AccountPatch, firm.Account),
  integrations: get("/api/v1/integrations", firm.IntegrationList),

  // Assistant, agents and the review queue
  assistant: call("POST", "/api/v1/matters/:matterId/assistant", assistant.AskRequest, "stream", {
    events: assistant.assistantStreamEvents,
  }),
  agentRun: call("POST", "/api/v1/matters/:matterId/agents/run", assistant.AgentRunRequest, assistant.AgentJob),
  agentJob: get("/api/v1/matters/:matterId/agents/jobs/:jobId", assistant.AgentJob),
  suggestions: get("/api/v1/matters/:matterId/suggestions", assistant.SuggestionPage, { query: assistant.SuggestionQuery }),
  suggestionAccept: call("POST", "/api/v1/matters/:matterId/suggestions/:suggestionId/accept", EmptyBody, assistant.SuggestionOutcome),
  suggestionReject: call("POST", "/api/v1/matters/:matterId/suggestions/:suggestionId/reject", EmptyBody, assistant.SuggestionOutcome),
  suggestionReopen: call("POST", "/api/v1/matters/:matterId/suggestions/:suggestionId/reopen", EmptyBody, "none"),

  // Firms, new matters and pleading read-in
  firms: get("/api/v1/firms", newMatter.FirmChoiceList),
  captionRead: call("POST", "/api/v1/firms/:firmId/caption", "multipart", newMatter.CaptionReading),
  matterCreate: call("POST", "/api/v1/firms/:firmId/matters", newMatter.MatterCreate, matters.MatterSummary),
  pleadingRead: call("POST", "/api/v1/matters/:matterId/evidence/:evidenceId/read", EmptyBody, "stream", {
    query: newMatter.IngestionApplyQuery,
    events: newMatter.readingStreamEvents,
  }),
  ingestionApply: call("POST", "/api/v1/matters/:matterId/ingestions/:ingestionId/apply", newMatter.IngestionApply, newMatter.Ingestion),

  // Case dashboard
  dashboard: get("/api/v1/matters/:matterId/dashboard", dashboard.Dashboard),
} as const;

export type Routes = typeof routes;
export type RouteName = keyof Routes;

/** Every route with its name, in the table's order. */
export const routeList: readonly { readonly name: RouteName; readonly route: Route }[] = Object.entries(routes).map(
  ([name, route]) => ({ name: name as RouteName, route: route as Route }),
);

// ---------------------------------------------------------------------------
// Types of a route's parts

type ParamNames<P extends string> = P extends `${string}:${infer Name}/${infer Rest}`
  ? Name | ParamNames<`/${Rest}`>
  : P extends `${string}:${infer Name}`
    ? Name
    : never;

/** The ids a path template needs, by name. */
export type PathParams<P extends string> = { readonly [K in ParamNames<P>]: string | number };

/** What a caller sends as the body of a route. */
export type RouteBody<R extends Route> = R["body"] extends AnySchema ? Input<R["body"]> : never;
/** What `read` gives for the reply of a route. */
export type RouteReply<R extends Route> = R["reply"] extends AnySchema ? Infer<R["reply"]> : never;
/** The query a caller may send with a route. */
export type RouteQuery<R extends Route> = R["query"] extends AnySchema ? Input<NonNullable<R["query"]>> : never;

// ---------------------------------------------------------------------------
// Paths

/**
 * Fills a path template with ids, each percent-encoded as a URI component
 * (every character but letters, digits and - _ . ! ~ * ' ( ) from its UTF-8 bytes).
 */
export function fillPath<P extends string>(template: P, params: PathParams<P>): string {
  const values = params as Readonly<Record<string, string | number>>;
  return template.replace(/:([A-Za-z]+)/g, (_, name: string) => {
    const value = values[name];
    if (value === undefined) throw new Error(`The path ${template} needs ${name}.`);
    return encodeURIComponent(String(value));
  });
}

/** Appends a query string of the given values; null and absent values are left out. */
export function withQuery(path: string, query: Readonly<Record<string, string | number | boolean | null | undefined>>): string {
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) {
    if (value !== undefined && value !== null) search.append(key, String(value));
  }
  const text = search.toString();
  return text === "" ? path : `${path}?${text}`;
}

/** Rules of path ids that are not opaque text: count numbers, ordinals, export parts and days. */
export const pathParamRules: Readonly<Record<string, AnySchema>> = {
  countNumber: queryInteger(),
  ordinal: queryInteger({ min: 1, max: 10000 }),
  part: queryInteger({ min: 1 }),
  day: day(),
};

/** Checks the path ids of a matched route against `pathParamRules`. */
export function validateParams(params: Readonly<Record<string, string>>): Issue[] {
  const issues: Issue[] = [];
  for (const [name, value] of Object.entries(params)) {
    pathParamRules[name]?.check(value, name, issues);
  }
  return issues;
}

type Compiled = { readonly name: RouteName; readonly route: Route; readonly segments: readonly string[] };

const compiled: readonly Compiled[] = routeList.map(({ name, route }) => ({ name, route, segments: route.path.split("/") }));

export type RouteMatch = {
  readonly name: RouteName;
  readonly route: Route;
  /** The path's ids, decoded. */
  readonly params: Readonly<Record<string, string>>;
};

/**
 * Finds the route of a request. A query string is ignored. Where a fixed
 * segment and an id could both match ("/pleadings/matrix" and
 * "/pleadings/:pleadingId"), the fixed segment wins.
 */
export function matchRoute(method: string, path: string): RouteMatch | null {
  const pathname = path.split("?")[0].split("#")[0];
  const segments = pathname.split("/");
  let best: { match: RouteMatch; rank: string } | null = null;
  for (const candidate of compiled) {
    if (candidate.route.method !== method.toUpperCase() || candidate.segments.length !== segments.length) continue;
    const params: Record<string, string> = {};
    let rank = "";
    let matched = true;
    for (let index = 0; index < segments.length && matched; index++) {
      const expected = candidate.segments[index];
      if (expected.startsWith(":")) {
        let decoded: string;
        try {
          decoded = decodeURIComponent(segments[index]);
        } catch {
          matched = false;
          break;
        }
        if (decoded === "") matched = false;
        params[expected.slice(1)] = decoded;
        rank += "0";
      } else {
        matched = expected === segments[index];
        rank += "1";
      }
    }
    if (matched && (!best || rank > best.rank)) best = { match: { name: candidate.name, route: candidate.route, params }, rank };
  }
  return best?.match ?? null;
}

/** The methods the table has for a path (for a 405 answer), in the table's order. */
export function methodsFor(path: string): Method[] {
  const methods: Method[] = [];
  for (const method of ["GET", "POST", "PUT", "PATCH", "DELETE"] as const) {
    if (matchRoute(method, path)) methods.push(method);
  }
  return methods;
}
