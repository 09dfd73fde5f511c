// The records the service keeps for each matter. Most are the contract's reply records plus the
// ids they link by; replies that gather from several records (a count's detail, a fact's links,
// the dashboard) are assembled from these when asked, so every view reads one consistent case.

import type { DamageCategory, DatePrecision, TransactionKind, TransactionStatus } from "../../../web/model/chronology";
import type { ElementSource, GapKind } from "../../../web/model/claims";
import type {
  ContradictionStatus,
  DisclosureStatus,
  ElementStatus,
  FactStatus,
  IssueStatus,
  KnowledgeBasis,
  LinkRelation,
  Severity,
  SourceRef,
  UserRole,
} from "../../../web/model/common";
import type { DocumentStatus, ExhibitStyle } from "../../../web/model/composer";
import type { AdmissionAnswer, RequestDirection, RequestKind, ServiceMethod } from "../../../web/model/discovery";
import type { IssueKind } from "../../../web/model/facts";
import type { FileLocationDefault, FingerprintCheck } from "../../../web/model/firm";
import type { AuthorityRelation, AuthorityType, AuthorityWeight, FolderItemKind, FolderVisibility, Opinion } from "../../../web/model/authority";
import type {
  AffidavitStatus,
  IdentityState,
  InterviewQuestion,
  KnowledgeSourceType,
  PartyKind,
  PartyRole,
  Stance,
  TestimonyStatus,
  WitnessDesignation,
} from "../../../web/model/people";
import type { PleadingKind, ResponseKind } from "../../../web/model/productions";
import type { SuggestionStatus, SuggestionTone } from "../../../web/model/assistant";
import type { TimeEntrySource, TimeEntryStatus } from "../../../web/model/time";

type Id = string;

export interface CountRecord {
  id: Id;
  number: number;
  title: string;
  claimText: string;
  assertedBy: string[];
  assertedAgainst: string[];
  alternativeTo: number | null;
  theory: string | null;
  notes: string | null;
  assessment: ElementStatus | null;
}

export interface ElementRecord {
  id: Id;
  countNumber: number;
  ordinal: number;
  title: string;
  statement: string;
  source: ElementSource;
  status: ElementStatus;
  attorneyAssessment: string | null;
  assessedBy: string | null;
  assessedAt: string | null;
  aiSuggestedStatus: ElementStatus | null;
  confirmedBy: string | null;
  confirmedAt: string | null;
  aiAnalysis: string | null;
  authenticationNote: string | null;
  // Evidence and witnesses tied to the element itself rather than through its facts.
  evidenceIds: Id[];
  witnessIds: Id[];
}

export interface GapRecord {
  id: Id;
  kind: GapKind;
  title: string;
  description: string;
  suggestedAction: string | null;
  severity: Severity;
  status: IssueStatus;
  aiGenerated: boolean;
  countNumber: number | null;
  elementId: Id | null;
  factId: Id | null;
  personId: Id | null;
  createdAt: string;
  assignee: string | null;
  resolvedAt: string | null;
}

export interface FactRecord {
  id: Id;
  code: string;
  statement: string;
  status: FactStatus;
  occurredAt: string | null;
  dateNote: string | null;
  elementIds: Id[];
  // Counts the fact serves beyond those of its elements.
  countNumbers: number[];
  amount: string | null;
  currency: string | null;
  attorneyNotes: string | null;
  entities: string[];
  createdAt: string;
  version: string;
}

export interface FactEvidenceRecord {
  linkId: Id;
  factId: Id;
  evidenceId: Id;
  relation: LinkRelation;
  pinCite: string | null;
  note: string | null;
  confirmed: boolean;
  aiConfidence: number | null;
}

export interface FactWitnessRecord {
  linkId: Id;
  factId: Id;
  personId: Id;
  relation: LinkRelation;
  basis: KnowledgeBasis;
  note: string | null;
  confirmed: boolean;
}

export interface IssueRecord {
  id: Id;
  code: string;
  kind: IssueKind;
  entityType: string;
  entityId: Id | null;
  entityLabel: string | null;
  countNumber: number | null;
  title: string;
  severity: Severity;
  status: IssueStatus;
  raisedBy: string;
  createdAt: string;
  note: string;
  resolution: string | null;
  resolvedBy: string | null;
  resolvedAt: string | null;
}

export interface ContradictionRecord {
  id: Id;
  code: string;
  statementA: string;
  statementB: string;
  sourcesA: SourceRef[];
  sourcesB: SourceRef[];
  whyConflict: string;
  innocentExplanation: string | null;
  severity: Severity;
  status: ContradictionStatus;
  personIds: Id[];
  factIds: Id[];
  attorneyNote: string | null;
  resolvedBy: string | null;
  resolvedAt: string | null;
  foundByAgent: boolean;
  createdAt: string;
}

export interface TestimonyRecord {
  id: Id;
  subject: string;
  summary: string;
  basis: string;
  sourceType: KnowledgeSourceType | string;
  knowledgeType: KnowledgeBasis;
  status: TestimonyStatus;
  evidence: { evidenceId: Id; relation: LinkRelation }[];
}

export interface WitnessRecord {
  designations: WitnessDesignation[];
  stance: Stance;
  disclosureStatus: DisclosureStatus;
  attorneyApproved: boolean;
  relationship: string | null;
  contactSource: string | null;
  contactVerified: boolean;
  knowledge: { id: Id; subject: string; basis: string | null; evidenceIds: Id[]; aiDrafted: boolean; confirmedByWitness: boolean; confirmedByAttorney: boolean }[];
  expectedTestimony: TestimonyRecord[];
  interviews: { id: Id; occurredAt: string | null; interviewer: string; location: string; notes: string | null; privileged: boolean }[];
  questions: InterviewQuestion[];
  // The outline and interview notes: sections whose shape the views own.
  outline: unknown;
  interviewNotes: unknown;
}

export interface PersonRecord {
  id: Id;
  fullName: string;
  initials: string | null;
  role: string | null;
  organization: string | null;
  partyRoles: PartyRole[];
  identity: IdentityState;
  aliases: string[];
  email: string | null;
  phone: string | null;
  address: string | null;
  verificationSource: string | null;
  pseudonymRequired: boolean;
  notes: string | null;
  version: string;
  // Set for the people a side may call.
  witness: WitnessRecord | null;
}

export interface PartyRecord {
  id: Id;
  name: string;
  kind: PartyKind;
  role: PartyRole;
  personId: Id | null;
}

export interface AffidavitRecord {
  id: Id;
  title: string;
  witnessId: Id | null;
  witnessName: string;
  status: AffidavitStatus;
  submittedAt: string | null;
  reviewedBy: string | null;
  updatedAt: string;
  body: string[];
  authorEmail: string;
  reviewedAt: string | null;
  reviewNote: string | null;
  signedName: string | null;
  signedPlace: string | null;
  signedAt: string | null;
  signedHash: string | null;
  signedClause: string | null;
}

export interface EventRecord {
  id: Id;
  occurredAt: string | null;
  endAt: string | null;
  precision: DatePrecision;
  title: string;
  description: string | null;
  sourceNote: string | null;
  aiGenerated: boolean;
  confirmed: boolean;
  dateConflicts: { displayDate: string; sources: { kind: string; id: Id; label: string }[] }[];
  countNumbers: number[];
  factIds: Id[];
  peopleIds: Id[];
  evidenceIds: Id[];
  transactionIds: Id[];
}

export interface TransactionRecord {
  id: Id;
  code: string;
  kind: TransactionKind;
  occurredAt: string | null;
  dateNote: string | null;
  amount: string | null;
  convertedAmount: string | null;
  currency: string | null;
  convertedCurrency: string | null;
  senderId: Id | null;
  senderText: string | null;
  receiverId: Id | null;
  receiverText: string | null;
  senderWallet: string | null;
  receiverWallet: string | null;
  txHash: string | null;
  chain: string | null;
  exchange: string | null;
  bank: string | null;
  accountRef: string | null;
  purpose: string | null;
  status: TransactionStatus;
  notes: string | null;
  evidenceIds: Id[];
  factIds: Id[];
  countNumbers: number[];
  version: string;
}

export interface DamageInputRecord {
  ordinal: number;
  label: string;
  value: string;
  unit: string | null;
  evidenceId: Id | null;
  note: string | null;
}

export interface DamageRecord {
  id: Id;
  code: string;
  category: DamageCategory;
  claimantId: Id | null;
  claimantText: string | null;
  theory: string;
  calculation: string | null;
  formula: string | null;
  amountClaimed: string | null;
  amountMin: string | null;
  amountMax: string | null;
  currency: string;
  calculatedAt: string | null;
  assumptions: string | null;
  expertNeeded: boolean;
  attorneyApproved: boolean;
  disclosureReady: boolean;
  notes: string | null;
  countNumbers: number[];
  evidenceIds: Id[];
  witnessIds: Id[];
  inputs: DamageInputRecord[];
  version: string;
}

export interface RequestItemRecord {
  id: Id;
  number: number;
  text: string;
  objections: string | null;
  response: string | null;
  admission: AdmissionAnswer | null;
}

export interface RequestRecord {
  id: Id;
  direction: RequestDirection;
  kind: RequestKind;
  title: string;
  otherParty: string | null;
  servedAt: string | null;
  servedBy: ServiceMethod | null;
  dueAt: string | null;
  respondedAt: string | null;
  documentId: Id | null;
  notes: string | null;
  items: RequestItemRecord[];
}

// Rows the views add to the initial disclosure beyond what the case data gives.
export interface DisclosureRecord {
  id: Id;
  rule: string;
  people: ({ id: Id } & Record<string, unknown>)[];
  documents: ({ id: Id } & Record<string, unknown>)[];
  insurance: { description: string; party: string | null; status: string }[];
}

export interface ProductionItemRecord {
  id: Id;
  evidenceId: Id;
  withheld: boolean;
  logReason: string | null;
  batesBegin: string | null;
  batesEnd: string | null;
}

export interface PrivilegeLogRecord {
  id: Id;
  evidenceId: Id;
  // Set by a privilege-log edit; otherwise the withheld item's own values are shown.
  description: string | null;
  privilege: string | null;
  extra: Record<string, unknown>;
}

export interface ProductionRecord {
  id: Id;
  name: string;
  recipient: string | null;
  producedAt: string | null;
  notes: string | null;
  items: ProductionItemRecord[];
  privilegeLog: PrivilegeLogRecord[];
}

export interface ParagraphRecord {
  id: Id;
  number: string;
  ordinal: number;
  page: number | null;
  text: string;
  defense: boolean;
  countNumbers: number[];
  factIds: Id[];
  // For an answer's paragraph: the complaint paragraph it meets.
  answersId: Id | null;
}

export interface PleadingRecord {
  id: Id;
  title: string;
  kind: PleadingKind;
  filedAt: string | null;
  court: string | null;
  docketNo: string | null;
  respondsToId: Id | null;
  evidenceId: Id | null;
  notes: string | null;
  paragraphs: ParagraphRecord[];
}

// How an answer meets a complaint paragraph: read from the answer, then confirmed by counsel.
export interface ResponseRecord {
  paragraphId: Id;
  answerId: Id;
  answerParagraphId: Id | null;
  kind: ResponseKind;
  confirmed: boolean;
  note: string | null;
  /** The service's own reading that a confirmation replaced; null when it had none (or none was replaced). */
  proposed?: { kind: ResponseKind; note: string | null } | null;
}

export interface AuthorityRecord {
  id: Id;
  type: AuthorityType;
  title: string;
  shortTitle: string | null;
  courtId: string | null;
  court: string | null;
  state: string | null;
  decidedAt: string | null;
  citation: string | null;
  fullCitation: string;
  precedential: string | null;
  weight: AuthorityWeight;
  citationCount: number;
  fullTitle: string | null;
  docketNumber: string | null;
  judges: string | null;
  disposition: string | null;
  syllabus: string | null;
  citations: { volume: string; reporter: string; page: string }[];
  opinions: Opinion[];
  citesIds: Id[];
  parentheticals: { id: Id; text: string; byId: Id | null }[];
  // Attached to the matter's authority list (the rest is the service's collection).
  attached: boolean;
}

export interface FolderItemRecord {
  id: Id;
  kind: FolderItemKind;
  authorityId: Id | null;
  paragraph: number | null;
  page: string | null;
  text: string | null;
  note: string | null;
  query: unknown;
  createdBy: string | null;
  createdAt: string;
}

export interface FolderRecord {
  id: Id;
  name: string;
  visibility: FolderVisibility;
  createdById: Id | null;
  createdBy: string | null;
  createdAt: string;
  updatedAt: string;
  items: FolderItemRecord[];
}

export interface PropositionLinkRecord {
  id: Id;
  authorityId: Id;
  relation: AuthorityRelation;
  pinCite: string | null;
  aiSuggested: boolean;
  verified: boolean;
}

export interface PropositionRecord {
  id: Id;
  text: string;
  issue: string | null;
  place: string | null;
  countId: Id | null;
  elementId: Id | null;
  sourceDocumentId: Id | null;
  links: PropositionLinkRecord[];
}

export interface VersionRecord {
  id: Id;
  number: number;
  reason: string;
  label: string | null;
  createdAt: string;
  createdBy: string | null;
  content: unknown;
  contentSha256: string | null;
}

export interface CommentRecord {
  id: Id;
  blockId: string | null;
  quote: string | null;
  body: string;
  author: { id: Id; name: string };
  createdAt: string;
  resolvedAt: string | null;
  resolvedBy: string | null;
  replies: { id: Id; body: string; author: { id: Id; name: string }; createdAt: string }[];
}

export interface ExhibitRecord {
  evidenceId: Id;
  description: string | null;
  snapshot: unknown;
}

export interface DocumentRecord {
  id: Id;
  title: string;
  docType: string;
  templateKey: string;
  status: DocumentStatus;
  formatKey: string;
  updatedAt: string;
  updatedBy: string | null;
  lock: { userId: Id; name: string; until: string } | null;
  revision: number;
  words: number;
  location: "TAMBERON" | "FIRM_DRIVE";
  path: string | null;
  content: unknown;
  contentSha256: string | null;
  trackChanges: boolean;
  exhibitStyle: ExhibitStyle;
  exhibits: ExhibitRecord[];
  filedAt: string | null;
  filedReference: string | null;
  versions: VersionRecord[];
  comments: CommentRecord[];
  // The AI suggestions a command left for the author to accept or reject.
  pendingSuggestions: Id[];
  // Shared for reading only: nobody may change it here.
  restricted?: boolean;
}

export interface TimeEntryRecord {
  id: Id;
  userId: Id;
  day: string;
  startedAt: string;
  endedAt: string | null;
  minutes: number;
  narrative: string;
  source: TimeEntrySource;
  status: TimeEntryStatus;
  billable: boolean;
  taskCode: string | null;
  activityCode: string | null;
  approvedAt: string | null;
  exportedAt: string | null;
  updatedAt: string | null;
  // The rate fixed when the entry was approved; a later change of rates leaves it alone.
  approvedRateCents?: number | null;
}

// Time the service captured from a person's activity; it lists as an unsaved entry until an
// AUTOMATIC entry of that person with the same start is stored.
export interface CapturedTimeRecord {
  userId: Id;
  day: string;
  startedAt: string;
  minutes: number;
  narrative: string;
}

export interface ExpenseRecord {
  id: Id;
  userId: Id;
  day: string;
  amountCents: number;
  description: string;
  code: string | null;
  billable: boolean;
  status: "APPROVED" | "EXPORTED";
  receiptId: Id | null;
  createdAt: string;
}

export interface RateRecord {
  id: Id;
  userId: Id | null;
  matterId: Id | null;
  centsPerHour: number;
  effectiveFrom: string;
  note: string | null;
}

export interface SuggestionRecord {
  id: Id;
  agent: string;
  kind: string;
  title: string;
  rationale: string | null;
  payload: unknown;
  citations: SourceRef[];
  status: SuggestionStatus;
  evidenceId: Id | null;
  tone: SuggestionTone;
  reasons: string[];
  held: { at: string; note: string | null } | null;
  reviewedBy: string | null;
  reviewedAt: string | null;
  reviewNote: string | null;
  createdAt: string;
}

export interface AuditRecord {
  id: Id;
  at: string;
  actorId: Id | null;
  actorLabel: string;
  action: string;
  entityType: string;
  entityId: Id | null;
  entityLabel: string | null;
  channel: "web" | "desktop" | "mobile" | "office" | "system";
  ip: string | null;
  previousValue: unknown;
  newValue: unknown;
}

export interface DeadlineRecord {
  id: Id;
  title: string;
  dueAt: string;
  confirmed: boolean;
  about: { kind: string; id: Id; label: string } | null;
}

export interface TaskRecord {
  id: Id;
  title: string;
  assignee: string | null;
  dueAt: string | null;
  deadline: string | null;
  about: { kind: string; id: Id; label: string } | null;
  done: boolean;
}

export interface AnnotationRecord {
  id: Id;
  evidenceId: Id;
  layer: "AI" | "ATTORNEY" | "PARALEGAL" | "CLIENT" | "EXPERT";
  page: number | null;
  paragraph: string | null;
  text: string;
  createdAt: string;
  createdBy: string | null;
}

export interface FilesSettingsRecord {
  allowFirmDrive: boolean;
  defaultFileLocation: FileLocationDefault;
  composerDraftLocation: FileLocationDefault;
  aiOnLocalFiles: boolean;
  fingerprintCheck: FingerprintCheck;
  shareLabel: string | null;
}

export interface ScreenRecord {
  id: Id;
  userId: Id;
  evidenceId: Id | null;
  confidentiality: "PUBLIC" | "CONFIDENTIAL" | "HIGHLY_CONFIDENTIAL" | "AEO" | null;
  reason: string;
  setBy: string | null;
  setOn: string;
}

export interface IngestionRecord {
  ingestionId: Id;
  status: "REVIEW" | "APPLIED" | "DISCARDED";
  kind: string;
  filename: string;
  evidenceId: Id | null;
  createdAt: string;
  proposal: unknown;
  notes: string[];
  applied: null | {
    caseDetails: string[];
    paragraphs: number;
    parties: number;
    counts: number;
    elements: number;
    people: number;
    facts: number;
    dates: number;
    referenced: number;
  };
}

export interface AgentJobRecord {
  id: Id;
  agent: string;
  task: string;
  status: "QUEUED" | "RUNNING" | "DONE" | "FAILED";
  found: number | null;
  nothingFound: string | null;
  error: string | null;
  queuedAt: string;
  finishedAt: string | null;
  // The job moves on one step each time it is read, so a poll sees it run and finish.
  polls: number;
}

// Everything kept for one matter beyond its evidence.
export interface CaseData {
  counts: CountRecord[];
  elements: ElementRecord[];
  gaps: GapRecord[];
  facts: FactRecord[];
  factEvidence: FactEvidenceRecord[];
  factWitnesses: FactWitnessRecord[];
  issues: IssueRecord[];
  contradictions: ContradictionRecord[];
  people: PersonRecord[];
  parties: PartyRecord[];
  affidavits: AffidavitRecord[];
  timeline: EventRecord[];
  transactions: TransactionRecord[];
  damages: DamageRecord[];
  requests: RequestRecord[];
  disclosure: DisclosureRecord;
  productions: ProductionRecord[];
  pleadings: PleadingRecord[];
  responses: ResponseRecord[];
  authorities: AuthorityRecord[];
  folders: FolderRecord[];
  propositions: PropositionRecord[];
  documents: DocumentRecord[];
  timeEntries: TimeEntryRecord[];
  capturedTime: CapturedTimeRecord[];
  expenses: ExpenseRecord[];
  rates: RateRecord[];
  suggestions: SuggestionRecord[];
  jobs: AgentJobRecord[];
  audit: AuditRecord[];
  deadlines: DeadlineRecord[];
  tasks: TaskRecord[];
  annotations: AnnotationRecord[];
  filesSettings: FilesSettingsRecord;
  screens: ScreenRecord[];
  ingestions: IngestionRecord[];
  // The client and the jury demand, as the dashboard shows them.
  client: string | null;
  juryDemand: boolean | null;
}

export interface FirmDetailRecord {
  id: Id;
  address: string | null;
  phone: string | null;
  mfaRequired: "OFF" | "COUNSEL" | "TEAM";
  createdAt: string;
  updatedAt: string;
}

export interface FirmMemberRecord {
  id: Id;
  firmId: Id;
  name: string;
  email: string;
  role: UserRole;
  status: "ACTIVE" | "INVITED";
  mfaEnabled: boolean;
  lastActiveAt: string | null;
  active: boolean;
}

export interface AccountRecord {
  userId: Id;
  barNumber: string | null;
  phone: string | null;
  recoveryCodesLeft: number;
}
