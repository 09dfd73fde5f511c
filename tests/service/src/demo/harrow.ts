// The working file of Harrow v. Calder Brightline beyond its evidence: the three counts of the
// complaint with their elements, the facts' links, issues and contradictions, the witnesses and
// their affidavits, the chronology, money, discovery, pleadings, authority, drafts, time and the
// review queue. Dates of the dispute are fixed; what a live case has going on now (deadlines,
// open requests, this week's time, recent activity) is placed relative to the moment of reset.

import { createHash } from "node:crypto";
import type {
  AuditRecord,
  CaseData,
  ContradictionRecord,
  DamageRecord,
  DocumentRecord,
  ElementRecord,
  EventRecord,
  FactEvidenceRecord,
  FactWitnessRecord,
  GapRecord,
  IssueRecord,
  ParagraphRecord,
  PersonRecord,
  ResponseRecord,
  SuggestionRecord,
  TimeEntryRecord,
  TransactionRecord,
  WitnessRecord,
} from "../records.ts";
import type { DemoFact, DemoPerson } from "../demo.ts";
import { deletedItem, paperBlockId, paperSentForReview, paperWithEveryElement, recordItem, restampedSince } from "./composerDocs.ts";

// A composer document's body: a heading, then paragraphs, each top-level block
// with a block id of the editor's form ("b" and 14 base-36 characters).
export function composerBlockId(n: number): string {
  return "b" + String(n).padStart(14, "0");
}

export function composerContent(title: string, paragraphs: string[]) {
  return {
    type: "doc",
    content: [
      { type: "heading", attrs: { level: 1, blockId: composerBlockId(1) }, content: [{ type: "text", text: title }] },
      ...paragraphs.map((text, i) => ({ type: "paragraph", attrs: { blockId: composerBlockId(i + 2), numbered: true }, content: [{ type: "text", text }] })),
    ],
  };
}

/** The draft of the firm-drive declaration (doc_hfs_02) that tests place at "Composer/doc_hfs_02.json" in a case folder. */
export const keefeDeclarationDraft = composerContent("Declaration of Tom Keefe", [
  "I am the maintenance supervisor of Harrow Freight Systems' Columbus terminal.",
  "On [date] I removed the seized bearing shown in Exhibit A from conveyor line 3.",
]);

const dayMs = 86_400_000;

export const ev = (n: number) => `ev_hfs_${String(n).padStart(4, "0")}`;
export const fact = (n: number) => `fact_hfs_${String(n).padStart(3, "0")}`;
export const person = (n: number) => `per_hfs_${String(n).padStart(2, "0")}`;

// Person numbers of the demo's people, in demo.ts order.
const BELL = 1;
const RAMAN = 2;
const KEEFE = 3;
const SHORE = 4;
const LANZ = 5;
const ORTIZ = 6;
const VOSS = 7;
const CHO = 8;
const DM = 9;

// Calendar helpers relative to the reset: `daysBack` days before today (UTC), at a time of day.
export function clock(now: number) {
  const today = Math.floor(now / dayMs) * dayMs;
  const at = (daysBack: number, hour = 9, minute = 0) => new Date(today - daysBack * dayMs + (hour * 60 + minute) * 60_000).toISOString().replace(".000Z", "Z");
  const day = (daysBack: number) => new Date(today - daysBack * dayMs).toISOString().slice(0, 10);
  // The weekdays before today, most recent first.
  const weekdays = (count: number) => {
    const found: number[] = [];
    for (let back = 0; found.length < count; back += 1) {
      const weekday = new Date(today - back * dayMs).getUTCDay();
      if (weekday !== 0 && weekday !== 6) found.push(back);
    }
    return found;
  };
  return { at, day, weekdays };
}

const d = (date: string) => `${date}T00:00:00Z`;

interface FactExtra {
  elements: string[];
  witnesses?: [number, FactWitnessRecord["basis"], FactWitnessRecord["relation"]?][];
  contrary?: number[];
  amount?: string;
  // The amount's currency when not dollars.
  currency?: string;
  entities?: string[];
  notes?: string;
}

// Per fact code: the elements it proves, who can speak to it, evidence against it.
const factExtras: Record<string, FactExtra> = {
  "F-001": { elements: ["el_hfs_1_1"], witnesses: [[RAMAN, "DIRECT"]], entities: ["Harrow Freight Systems, Inc.", "Calder Brightline Components LLC"] },
  "F-002": { elements: ["el_hfs_2_1"], entities: ["Master Supply Agreement"] },
  "F-003": { elements: ["el_hfs_2_1"], entities: ["BR-7"] },
  "F-004": { elements: ["el_hfs_1_1"], witnesses: [[RAMAN, "DIRECT"]], amount: "1020000.00", entities: ["PO-44817"] },
  "F-005": { elements: ["el_hfs_2_2", "el_hfs_3_2"], witnesses: [[LANZ, "DIRECT"]], entities: ["lot BR-7-2209"] },
  "F-006": { elements: ["el_hfs_2_2"], witnesses: [[LANZ, "DIRECT"]], notes: "The centre of the case: Calder shipped knowing the lot was soft." },
  "F-007": { elements: ["el_hfs_2_2"], witnesses: [[LANZ, "DIRECT"]] },
  "F-008": { elements: ["el_hfs_1_3"], witnesses: [[RAMAN, "DIRECT"]] },
  "F-009": { elements: ["el_hfs_2_2", "el_hfs_2_4", "el_hfs_3_2"], witnesses: [[KEEFE, "DIRECT"], [VOSS, "INFERENCE", "CORROBORATES"]] },
  "F-010": { elements: ["el_hfs_2_4"], witnesses: [[KEEFE, "DIRECT"]], contrary: [14] },
  "F-011": { elements: ["el_hfs_1_2", "el_hfs_2_3", "el_hfs_3_3"], witnesses: [[BELL, "DIRECT"]] },
  "F-012": { elements: ["el_hfs_2_2"], witnesses: [[ORTIZ, "DIRECT"], [RAMAN, "SECONDHAND", "CORROBORATES"]] },
  "F-013": { elements: ["el_hfs_1_3"], witnesses: [[BELL, "DIRECT"]] },
  "F-014": { elements: ["el_hfs_1_4", "el_hfs_2_4"], witnesses: [[BELL, "DOCUMENT_SUPPORTED"]], amount: "1821600.00", entities: ["Norvale Industrial Supply"] },
  "F-015": { elements: ["el_hfs_1_4", "el_hfs_3_4"], witnesses: [[CHO, "DOCUMENT_SUPPORTED"], [BELL, "SECONDHAND"]] },
  "F-016": { elements: ["el_hfs_1_4"], witnesses: [[KEEFE, "DOCUMENT_SUPPORTED"]], amount: "18450.50", currency: "EUR", entities: ["Lindqvist Wälzlager GmbH"] },
};

function element(
  count: number,
  ordinal: number,
  title: string,
  statement: string,
  status: ElementRecord["status"],
  more: Partial<ElementRecord> = {},
): ElementRecord {
  return {
    id: `el_hfs_${count}_${ordinal}`,
    countNumber: count,
    ordinal,
    title,
    statement,
    source: "PLEADING",
    status,
    attorneyAssessment: null,
    assessedBy: null,
    assessedAt: null,
    aiSuggestedStatus: null,
    confirmedBy: null,
    confirmedAt: null,
    aiAnalysis: null,
    authenticationNote: null,
    evidenceIds: [],
    witnessIds: [],
    ...more,
  };
}

function witness(more: Partial<WitnessRecord> & Pick<WitnessRecord, "designations" | "stance" | "disclosureStatus">): WitnessRecord {
  return {
    attorneyApproved: false,
    relationship: null,
    contactSource: null,
    contactVerified: false,
    knowledge: [],
    expectedTestimony: [],
    interviews: [],
    questions: [],
    outline: null,
    interviewNotes: null,
    ...more,
  };
}

function question(id: string, ordinal: number, category: string, text: string, more: Partial<WitnessRecord["questions"][number]> = {}) {
  return { id, category, question: text, rationale: null, status: "OPEN", aiDrafted: false, leading: false, ordinal, answer: null, answeredAt: null, interviewId: null, ...more };
}

// The people of the case: the demo's contact list plus identity, party roles and witness files.
export function people(list: DemoPerson[]): PersonRecord[] {
  const extras: Record<string, Partial<PersonRecord>> = {
    "Marcus Bell": {
      initials: "MB",
      identity: "VERIFIED",
      verificationSource: "Client intake, 3 January 2023",
      phone: "+1 937 555 0182",
      witness: witness({
        designations: ["Party witness", "Potential trial witness"],
        stance: "CLIENT",
        disclosureStatus: "BOTH",
        attorneyApproved: true,
        relationship: "Client's vice president of operations",
        contactSource: "Client intake",
        contactVerified: true,
        knowledge: [
          { id: "kn_hfs_01", subject: "Notice of nonconformity and Calder's refusal", basis: "Sent the notice and received the letter", evidenceIds: [ev(13), ev(14)], aiDrafted: false, confirmedByWitness: true, confirmedByAttorney: true },
          { id: "kn_hfs_02", subject: "Cost of the outage and the cover purchase", basis: "Approved the Norvale order", evidenceIds: [ev(18), ev(19)], aiDrafted: true, confirmedByWitness: true, confirmedByAttorney: false },
        ],
        expectedTestimony: [
          { id: "et_hfs_01", subject: "Notice under section 7.4", summary: "Bell will testify that he emailed Evelyn Shore on 15 November 2022 identifying both lots as nonconforming and demanding replacement within ten business days.", basis: "Personal knowledge; his own email", sourceType: "EMAIL", knowledgeType: "DIRECT", status: "ATTORNEY_APPROVED", evidence: [{ evidenceId: ev(13), relation: "SUPPORTS" }] },
          { id: "et_hfs_02", subject: "Decision to buy substitute bearings", summary: "With line 3 down and Calder refusing replacement, Bell approved the emergency purchase from Norvale at a premium.", basis: "Personal knowledge", sourceType: "WITNESS_INTERVIEW", knowledgeType: "DIRECT", status: "WITNESS_CONFIRMED", evidence: [{ evidenceId: ev(19), relation: "SUPPORTS" }] },
        ],
        interviews: [{ id: "iv_hfs_01", occurredAt: "2023-01-12T15:00:00Z", interviewer: "Dana Okafor", location: "Harrow offices, Dayton", notes: "Walked through the notice and the call of 21 November.", privileged: true }],
        questions: [
          question("q_hfs_01", 1, "CHRONOLOGY", "When did you first learn that bearings on line 3 had seized?", { status: "ANSWERED", answer: "The morning of 8 November, from Tom's email.", answeredAt: "2023-01-12T15:20:00Z", interviewId: "iv_hfs_01" }),
          question("q_hfs_02", 2, "DAMAGES", "Who chose Norvale, and were other suppliers asked?", { rationale: "Calder will argue the cover price was unreasonable." }),
        ],
      }),
    },
    "Priya Raman": {
      initials: "PR",
      identity: "VERIFIED",
      verificationSource: "Client intake, 3 January 2023",
      phone: "+1 937 555 0147",
      witness: witness({
        designations: ["Fact witness", "Custodian", "Potential trial witness"],
        stance: "CLIENT",
        disclosureStatus: "BOTH",
        attorneyApproved: true,
        relationship: "Client's procurement manager",
        contactSource: "Client intake",
        contactVerified: true,
        knowledge: [
          { id: "kn_hfs_03", subject: "The agreement, the orders and the late delivery", basis: "Negotiated the agreement and placed both orders", evidenceIds: [ev(1), ev(3), ev(7), ev(8)], aiDrafted: false, confirmedByWitness: true, confirmedByAttorney: true },
          { id: "kn_hfs_04", subject: "Ortiz's remark that lot 2209 was marginal", basis: "Received the email and was on the 21 November call", evidenceIds: [ev(21), ev(28)], aiDrafted: true, confirmedByWitness: false, confirmedByAttorney: false },
        ],
        expectedTestimony: [
          { id: "et_hfs_03", subject: "Delivery of PO-44817", summary: "Raman will testify that nothing had arrived at Dayton on 2 September 2022 and that the lot came a week later.", basis: "Personal knowledge; her emails", sourceType: "EMAIL", knowledgeType: "DIRECT", status: "WITNESS_CONFIRMED", evidence: [{ evidenceId: ev(7), relation: "SUPPORTS" }, { evidenceId: ev(8), relation: "SUPPORTS" }] },
          { id: "et_hfs_04", subject: "Ortiz's admission", summary: "Raman will testify that Gina Ortiz wrote that Calder knew lot 2209 was marginal.", basis: "Email received", sourceType: "EMAIL", knowledgeType: "DOCUMENT_SUPPORTED", status: "AI_DRAFT_UNCONFIRMED", evidence: [{ evidenceId: ev(28), relation: "SUPPORTS" }] },
        ],
        interviews: [{ id: "iv_hfs_02", occurredAt: "2023-01-09T14:00:00Z", interviewer: "Dana Okafor", location: "Video call", notes: "- Prepared the chronology at our request.\n- Kept every email with Calder in one folder.\n• Recalls the 21 November call clearly.", privileged: true }],
        questions: [
          question("q_hfs_03", 1, "FOUNDATION", "How are purchase orders approved and sent to suppliers?"),
          question("q_hfs_08", 1, "FOUNDATION", "Who else signs off on an order of that size?"),
          question("q_hfs_04", 2, "COMMUNICATIONS", "What exactly did Ms. Ortiz say on the 21 November call about the deviation?", { aiDrafted: true }),
          question("q_hfs_05", 3, "AUTHENTICATION", "Are these the emails as you received them, unaltered?", { leading: true }),
        ],
      }),
    },
    "Tom Keefe": {
      initials: "TK",
      identity: "VERIFIED",
      verificationSource: "Client intake, 3 January 2023",
      witness: witness({
        designations: ["Fact witness", "Potential trial witness"],
        stance: "CLIENT",
        disclosureStatus: "POTENTIAL_TRIAL_WITNESS",
        relationship: "Client's maintenance lead at the Dayton hub",
        contactSource: "Client intake",
        contactVerified: true,
        knowledge: [
          { id: "kn_hfs_05", subject: "The failures on line 3 and the lubrication schedule", basis: "Pulled the bearings himself", evidenceIds: [ev(9), ev(10), ev(11), ev(12), ev(29)], aiDrafted: false, confirmedByWitness: true, confirmedByAttorney: false },
        ],
        expectedTestimony: [
          { id: "et_hfs_05", subject: "Failures of lot 2209", summary: "Keefe will testify that 38 BR-7 bearings from lot 2209 seized within six weeks and showed spalling on the races.", basis: "Personal knowledge; photographs and the maintenance log", sourceType: "WITNESS_INTERVIEW", knowledgeType: "DIRECT", status: "AI_DRAFT_UNCONFIRMED", evidence: [{ evidenceId: ev(9), relation: "SUPPORTS" }, { evidenceId: ev(12), relation: "CORROBORATES" }] },
          { id: "et_hfs_06", subject: "Lubrication", summary: "Keefe will testify that the lubrication schedule for line 3 was followed throughout.", basis: "Personal knowledge", sourceType: "WITNESS_INTERVIEW", knowledgeType: "DIRECT", status: "WITNESS_CONFIRMED", evidence: [{ evidenceId: ev(29), relation: "SUPPORTS" }] },
        ],
        questions: [
          question("q_hfs_06", 1, "PERSONAL_KNOWLEDGE", "Who greased line 3 in October and November, and where is that recorded?"),
          question("q_hfs_07", 2, "CROSS_EXAMINATION", "Isn't it true that line 2 bearings from lot 2210 failed too?", { leading: true, aiDrafted: true, rationale: "Expect Calder to use the noise complaint on line 2." }),
        ],
      }),
    },
    "Evelyn Shore": { initials: "ES", identity: "VERIFIED", verificationSource: "Calder's website and the answer's signature block" },
    "Victor Lanz": {
      initials: "VL",
      identity: "VERIFIED",
      verificationSource: "Signature on QA-2209",
      witness: witness({ designations: ["Adverse", "Possible impeachment"], stance: "ADVERSE", disclosureStatus: "DISCOVERABLE_INFORMATION_ONLY", relationship: "Calder's quality manager" }),
    },
    "Gina Ortiz": {
      initials: "GO",
      identity: "VERIFIED",
      verificationSource: "Email signature",
      witness: witness({ designations: ["Adverse"], stance: "ADVERSE", disclosureStatus: "DISCOVERABLE_INFORMATION_ONLY", relationship: "Calder's account manager for Harrow" }),
    },
    "Dr. Helen Voss": {
      initials: "HV",
      identity: "VERIFIED",
      verificationSource: "Engagement letter",
      partyRoles: ["NON_PARTY"],
      address: "Voss Materials Lab, 40 Research Park Drive, Columbus, OH 43212",
      witness: witness({
        designations: ["Expert"],
        stance: "EXPERT",
        disclosureStatus: "POTENTIAL_TRIAL_WITNESS",
        attorneyApproved: true,
        relationship: "Retained metallurgist",
        contactSource: "Engagement letter",
        contactVerified: true,
        expectedTestimony: [
          { id: "et_hfs_07", subject: "Root cause", summary: "Voss will testify that incomplete through-hardening, not lubrication, caused the failures.", basis: "Failure analysis of twelve bearings", sourceType: "THIRD_PARTY_ACCOUNT", knowledgeType: "INFERENCE", status: "ATTORNEY_APPROVED", evidence: [{ evidenceId: ev(17), relation: "SUPPORTS" }] },
        ],
      }),
    },
    "Raymond Cho": {
      identity: "UNVERIFIED",
      partyRoles: ["NON_PARTY"],
      witness: witness({ designations: ["Fact witness"], stance: "FAVORABLE", disclosureStatus: "NOT_EVALUATED", relationship: "Dispatcher at Freightline Logistics" }),
    },
  };
  const records: PersonRecord[] = list.map((p) => ({
    id: p.id,
    fullName: p.fullName,
    initials: null,
    role: p.title,
    organization: p.organization,
    partyRoles: [],
    identity: "UNVERIFIED",
    aliases: [],
    email: p.email,
    phone: null,
    address: null,
    verificationSource: null,
    pseudonymRequired: false,
    notes: null,
    version: "1",
    witness: null,
    ...extras[p.fullName],
  }));
  records.push({
    id: person(DM),
    fullName: "D.M.",
    initials: "DM",
    role: "Furnace operator",
    organization: "Calder Brightline Components LLC",
    partyRoles: [],
    identity: "INITIALS_ONLY",
    aliases: [],
    email: null,
    phone: null,
    address: null,
    verificationSource: null,
    pseudonymRequired: false,
    notes: "Signed the furnace log for the second temper of lot 2209 with initials only.",
    version: "1",
    witness: null,
  });
  return records;
}

export function harrowCase(now: number, facts: DemoFact[], peopleList: DemoPerson[], codeToId: (code: string) => string | undefined): CaseData {
  const { at, day, weekdays } = clock(now);

  const factEvidence: FactEvidenceRecord[] = [];
  const factWitnesses: FactWitnessRecord[] = [];
  for (const f of facts) {
    const extra = factExtras[f.code];
    f.evidenceCodes.forEach((code, i) => {
      const evidenceId = codeToId(code);
      if (!evidenceId) return;
      // The last link of a fact with several was proposed by an agent and awaits confirmation.
      const proposed = f.evidenceCodes.length > 2 && i === f.evidenceCodes.length - 1;
      factEvidence.push({ linkId: `fev_hfs_${factEvidence.length + 1}`, factId: f.id, evidenceId, relation: "SUPPORTS", pinCite: null, note: null, confirmed: !proposed, aiConfidence: proposed ? 0.82 : null });
    });
    for (const n of extra?.contrary ?? []) {
      factEvidence.push({ linkId: `fev_hfs_${factEvidence.length + 1}`, factId: f.id, evidenceId: ev(n), relation: "CONTRADICTS", pinCite: "second paragraph", note: "Calder's position", confirmed: true, aiConfidence: null });
    }
    for (const [n, basis, relation] of extra?.witnesses ?? []) {
      factWitnesses.push({ linkId: `fwi_hfs_${factWitnesses.length + 1}`, factId: f.id, personId: person(n), relation: relation ?? "SUPPORTS", basis, note: null, confirmed: basis === "DIRECT" });
    }
  }

  const gaps: GapRecord[] = [
    { id: "gap_hfs_01", kind: "MISSING_EVIDENCE", title: "Nothing yet shows Calder deals in bearings as a merchant", description: "Count III needs Calder to be a merchant with respect to goods of the kind. No catalogue, website capture or sales record is in evidence.", suggestedAction: "Collect Calder's product catalogue and a capture of its website.", severity: "MEDIUM", status: "OPEN", aiGenerated: true, countNumber: 3, elementId: "el_hfs_3_1", factId: null, personId: null, createdAt: "2023-06-02T10:00:00Z", assignee: "Jordan Lee", resolvedAt: null },
    { id: "gap_hfs_02", kind: "MISSING_EVIDENCE", title: "Line 3 lubrication logs not collected", description: "Keefe says the schedule was followed, but only a Slack message supports it. Calder's defence rests on lubrication.", suggestedAction: "Ask Tom Keefe for the lubrication logs for October and November 2022.", severity: "HIGH", status: "OPEN", aiGenerated: false, countNumber: 2, elementId: "el_hfs_2_4", factId: fact(10), personId: person(KEEFE), createdAt: "2023-06-05T14:30:00Z", assignee: "Sam Whitfield", resolvedAt: null },
    { id: "gap_hfs_03", kind: "MISSING_CONTACT_INFORMATION", title: "No contact details for Raymond Cho", description: "The Freightline dispatcher is a likely witness to the rerouting but we have no address or telephone number.", suggestedAction: "Request them from Freightline's counsel with the subpoena return.", severity: "LOW", status: "IN_PROGRESS", aiGenerated: true, countNumber: null, elementId: null, factId: null, personId: person(CHO), createdAt: "2023-06-07T09:15:00Z", assignee: "Sam Whitfield", resolvedAt: null },
    { id: "gap_hfs_04", kind: "UNDOCUMENTED_DAMAGES", title: "Cost per delayed parcel has no source", description: "The $1.85 per parcel in the throughput calculation is Finance's estimate; nothing in evidence supports it.", suggestedAction: "Obtain the carrier contracts or the finance memo behind the figure.", severity: "HIGH", status: "OPEN", aiGenerated: true, countNumber: 1, elementId: "el_hfs_1_4", factId: fact(15), personId: null, createdAt: "2023-06-09T11:00:00Z", assignee: null, resolvedAt: null },
    { id: "gap_hfs_05", kind: "UNAUTHENTICATED_EVIDENCE", title: "Certificate of conformance not authenticated", description: "HFS-0027 came with the shipment; no witness has yet laid its foundation.", suggestedAction: null, severity: "MEDIUM", status: "RESOLVED", aiGenerated: false, countNumber: 2, elementId: null, factId: fact(7), personId: null, createdAt: "2023-06-02T10:05:00Z", assignee: "Jordan Lee", resolvedAt: "2023-07-18T16:40:00Z" },
    { id: "gap_hfs_06", kind: "MISSING_WITNESS_CONFIRMATION", title: "Keefe has not confirmed his testimony on the failures", description: "The summary of what Keefe will say about the seized bearings is an AI draft he has not yet read.", suggestedAction: "Send Keefe the draft and note his corrections.", severity: "MEDIUM", status: "OPEN", aiGenerated: true, countNumber: 2, elementId: "el_hfs_2_2", factId: fact(9), personId: person(KEEFE), createdAt: at(9, 8, 20), assignee: "Jordan Lee", resolvedAt: null },
    { id: "gap_hfs_07", kind: "IDENTITY_UNRESOLVED", title: "Second Freightline driver never identified", description: "A driver named only as Mike in the dispatch notes may have seen the rerouting; Freightline cannot say which driver that was.", suggestedAction: null, severity: "LOW", status: "WONT_FIX", aiGenerated: true, countNumber: null, elementId: null, factId: null, personId: null, createdAt: "2023-06-12T09:30:00Z", assignee: null, resolvedAt: "2023-08-02T15:00:00Z" },
  ];

  const issues: IssueRecord[] = [
    { id: "iss_hfs_01", code: "I-001", kind: "PRIVILEGE", entityType: "evidence", entityId: ev(23), entityLabel: "HFS-0023 Email: Raman to counsel, chronology of events", countNumber: null, title: "Client chronology was collected with the produced emails", severity: "HIGH", status: "OPEN", raisedBy: "Privilege agent", createdAt: "2023-07-02T08:00:00Z", note: "Make sure it stays on the privilege log and out of every production set.", resolution: null, resolvedBy: null, resolvedAt: null },
    { id: "iss_hfs_02", code: "I-002", kind: "POSSIBLE_PLEADING_ISSUE", entityType: "pleading", entityId: "plead_hfs_02", entityLabel: "Answer and affirmative defenses", countNumber: 2, title: "The answer does not deny receiving the 15 November notice", severity: "MEDIUM", status: "IN_PROGRESS", raisedBy: "Jordan Lee", createdAt: "2023-05-30T13:10:00Z", note: "Paragraph 21 is admitted without qualification; consider a request for admission to lock it in.", resolution: null, resolvedBy: null, resolvedAt: null },
    { id: "iss_hfs_03", code: "I-003", kind: "PERSONAL_DATA", entityType: "evidence", entityId: ev(26), entityLabel: "HFS-0026 Freightline dispatch records", countNumber: null, title: "Dispatch records show drivers' mobile numbers", severity: "LOW", status: "OPEN", raisedBy: "Privacy agent", createdAt: "2023-07-20T09:45:00Z", note: "Redact the driver numbers before this goes into a production.", resolution: null, resolvedBy: null, resolvedAt: null },
    { id: "iss_hfs_04", code: "I-004", kind: "AUTHENTICATION", entityType: "evidence", entityId: ev(30), entityLabel: "HFS-0030 Warranty reserve entries", countNumber: 1, title: "Warranty reserve entries need a Calder records custodian", severity: "MEDIUM", status: "RESOLVED", raisedBy: "Dana Okafor", createdAt: "2023-08-21T10:00:00Z", note: "Calder produced the ledger extract without a custodian declaration.", resolution: "Calder stipulated to authenticity in its response to the 30(b)(6) notice.", resolvedBy: "Dana Okafor", resolvedAt: "2023-09-14T17:05:00Z" },
    { id: "iss_hfs_05", code: "I-005", kind: "DAMAGES", entityType: "damage", entityId: "dmg_hfs_02", entityLabel: "DMG-002 Line 3 downtime", countNumber: 1, title: "The downtime figure rests on an estimate", severity: "HIGH", status: "OPEN", raisedBy: "Damages agent", createdAt: at(6, 10, 30), note: "DMG-002 multiplies delayed parcels by an unsupported $1.85.", resolution: null, resolvedBy: null, resolvedAt: null },
  ];

  const src = (n: number, label: string, detail?: string) => ({ kind: "EVIDENCE" as const, id: ev(n), label: `HFS-${String(n).padStart(4, "0")} ${label}`, ...(detail ? { detail } : {}) });
  const contradictions: ContradictionRecord[] = [
    {
      id: "con_hfs_01",
      code: "C-001",
      statementA: "Quality says lot 2209 is within tolerance now.",
      statementB: "After the second temper 11% of samples are still under 60 HRC.",
      sourcesA: [src(8, "Email: Ortiz to Raman, lot moved a week")],
      sourcesB: [src(22, "Email: Lanz to Shore, heat-treatment deviation"), src(15, "Calder QA report, lot BR-7-2209", "Second pass")],
      whyConflict: "Two days apart, Calder told Harrow the lot was within tolerance while its own quality manager reported that more than one in ten samples was too soft.",
      innocentExplanation: "Ortiz may not have seen the second-pass results when she wrote.",
      severity: "HIGH",
      status: "OPEN",
      personIds: [person(ORTIZ), person(LANZ)],
      factIds: [fact(5), fact(6)],
      attorneyNote: null,
      resolvedBy: null,
      resolvedAt: null,
      foundByAgent: true,
      createdAt: "2023-06-20T07:30:00Z",
    },
    {
      id: "con_hfs_02",
      code: "C-002",
      statementA: "The lubrication schedule was followed on line 3.",
      statementB: "The failures result from improper lubrication and installation practices.",
      sourcesA: [src(29, "Slack export: Dayton operations channel", "2022-11-08 07:44")],
      sourcesB: [src(14, "Letter: Calder denies warranty claim")],
      whyConflict: "Harrow's maintenance lead and Calder's denial letter give opposite causes for the same failures.",
      innocentExplanation: null,
      severity: "CRITICAL",
      status: "OPEN",
      personIds: [person(KEEFE), person(SHORE)],
      factIds: [fact(10), fact(13)],
      attorneyNote: "Voss's findings (no lubricant starvation) should decide this.",
      resolvedBy: null,
      resolvedAt: null,
      foundByAgent: false,
      createdAt: "2023-06-21T12:00:00Z",
    },
    {
      id: "con_hfs_03",
      code: "C-003",
      statementA: "The goods conform in all respects to the purchase order and Schedule A.",
      statementB: "I recommend release on deviation.",
      sourcesA: [src(27, "Certificate of conformance, lot BR-7-2209")],
      sourcesB: [src(22, "Email: Lanz to Shore, heat-treatment deviation")],
      whyConflict: "Lanz signed a certificate of full conformance nine days after recommending that the lot ship on a deviation.",
      innocentExplanation: null,
      severity: "HIGH",
      status: "CONFIRMED",
      personIds: [person(LANZ)],
      factIds: [fact(6), fact(7)],
      attorneyNote: "Use in the Lanz deposition.",
      resolvedBy: "Dana Okafor",
      resolvedAt: "2023-07-03T09:00:00Z",
      foundByAgent: true,
      createdAt: "2023-06-20T07:31:00Z",
    },
  ];

  const event = (id: number, title: string, when: string | null, precision: EventRecord["precision"], more: Partial<EventRecord> = {}): EventRecord => ({
    id: `tl_hfs_${String(id).padStart(2, "0")}`,
    occurredAt: when,
    endAt: null,
    precision,
    title,
    description: null,
    sourceNote: null,
    aiGenerated: false,
    confirmed: true,
    dateConflicts: [],
    countNumbers: [],
    factIds: [],
    peopleIds: [],
    evidenceIds: [],
    transactionIds: [],
    ...more,
  });
  const timeline: EventRecord[] = [
    event(1, "Master Supply Agreement signed", d("2022-03-14"), "DAY", { countNumbers: [1, 2], factIds: [fact(1), fact(2)], peopleIds: [person(RAMAN)], evidenceIds: [ev(1), ev(2)] }),
    event(2, "PO-44817 placed for 4,800 BR-7 bearings", d("2022-06-20"), "DAY", { countNumbers: [1], factIds: [fact(4)], peopleIds: [person(RAMAN)], evidenceIds: [ev(3)] }),
    event(3, "Lot 2209 fails Calder's hardness test", d("2022-08-30"), "DAY", { countNumbers: [2, 3], factIds: [fact(5)], peopleIds: [person(LANZ)], evidenceIds: [ev(15)] }),
    event(4, "Lanz recommends releasing lot 2209 on a deviation", "2022-08-31T21:47:00Z", "EXACT", { countNumbers: [2], factIds: [fact(6)], peopleIds: [person(LANZ), person(SHORE)], evidenceIds: [ev(22)] }),
    event(5, "Contractual delivery date passes without delivery", d("2022-09-02"), "DAY", { countNumbers: [1], factIds: [fact(8)], peopleIds: [person(RAMAN), person(ORTIZ)], evidenceIds: [ev(7), ev(8)] }),
    event(6, "Lot 2209 ships with a certificate of conformance", d("2022-09-09"), "DAY", {
      countNumbers: [2],
      factIds: [fact(7)],
      evidenceIds: [ev(27)],
      dateConflicts: [{ displayDate: "16 Sep 2022", sources: [{ kind: "EVIDENCE", id: ev(5), label: "HFS-0005 Invoice CB-22-0911" }] }],
      sourceNote: "The invoice is dated a week after the certificate.",
    }),
    event(7, "Harrow wires $1,020,000.00 to Calder", d("2022-10-14"), "DAY", { countNumbers: [1], factIds: [fact(4)], evidenceIds: [ev(20)], transactionIds: ["tx_hfs_01"] }),
    event(8, "38 bearings seize on line 3; the line goes down", d("2022-11-08"), "DAY", { countNumbers: [1, 2, 3], factIds: [fact(9)], peopleIds: [person(KEEFE), person(CHO)], evidenceIds: [ev(9), ev(10), ev(12), ev(16)] }),
    event(9, "Line 3 downtime", d("2022-11-01"), "MONTH", { endAt: d("2022-11-25"), countNumbers: [1], factIds: [fact(15)], evidenceIds: [ev(18), ev(26)], description: "Volume rerouted to Columbus for three weeks." }),
    event(10, "Harrow gives notice under section 7.4", d("2022-11-15"), "DAY", { countNumbers: [1, 2, 3], factIds: [fact(11)], peopleIds: [person(BELL), person(SHORE)], evidenceIds: [ev(13)] }),
    event(11, "Call with Calder: Ortiz mentions the deviation", "2022-11-21T15:00:00Z", "EXACT", { aiGenerated: true, confirmed: false, factIds: [fact(12)], peopleIds: [person(RAMAN), person(BELL), person(ORTIZ), person(LANZ)], evidenceIds: [ev(21)] }),
    event(12, "Calder refuses replacement, blaming lubrication", d("2022-12-02"), "DAY", { countNumbers: [1], factIds: [fact(13)], peopleIds: [person(SHORE)], evidenceIds: [ev(14)] }),
    event(13, "Harrow buys substitute bearings from Norvale", d("2022-12-09"), "DAY", { countNumbers: [1, 2], factIds: [fact(14)], peopleIds: [person(BELL)], evidenceIds: [ev(19)], transactionIds: ["tx_hfs_03"] }),
    event(14, "Complaint filed", d("2023-04-10"), "DAY", { evidenceIds: [ev(24)], sourceNote: "ECF No. 1" }),
    event(15, "Calder first supplies Harrow", d("2019-01-01"), "YEAR", { peopleIds: [person(RAMAN)], sourceNote: "Raman recalls the year, not the day." }),
    event(16, "Calder's lubrication guidance reaches Harrow", null, "UNKNOWN", { confirmed: false, evidenceIds: [ev(14)], description: "Calder says a guidance sheet went out; nobody at Harrow remembers it." }),
  ];

  const tx = (n: number, more: Partial<TransactionRecord> & Pick<TransactionRecord, "kind" | "status">): TransactionRecord => ({
    id: `tx_hfs_${String(n).padStart(2, "0")}`,
    code: `TX-${String(n).padStart(3, "0")}`,
    occurredAt: null,
    dateNote: null,
    amount: null,
    convertedAmount: null,
    currency: "USD",
    convertedCurrency: null,
    senderId: null,
    senderText: null,
    receiverId: null,
    receiverText: null,
    senderWallet: null,
    receiverWallet: null,
    txHash: null,
    chain: null,
    exchange: null,
    bank: null,
    accountRef: null,
    purpose: null,
    notes: null,
    evidenceIds: [],
    factIds: [],
    countNumbers: [],
    version: "1",
    ...more,
  });
  const transactions: TransactionRecord[] = [
    tx(1, { kind: "FIAT_WIRE", status: "DOCUMENTED", occurredAt: d("2022-10-14"), amount: "1020000.00", senderText: "Harrow Freight Systems, Inc.", receiverText: "Calder Brightline Components LLC", bank: "Fifth Lakes Bank", accountRef: "Operating ****4410", purpose: "Payment of invoice CB-22-0911 (PO-44817)", evidenceIds: [ev(20), ev(5)], factIds: [fact(4)], countNumbers: [1] }),
    tx(2, { kind: "FIAT_ACH", status: "ASSERTED", occurredAt: d("2022-11-28"), dateNote: "Date from the accounts payable ledger; bank record not yet collected", amount: "510000.00", senderText: "Harrow Freight Systems, Inc.", receiverText: "Calder Brightline Components LLC", purpose: "Payment of invoice CB-22-1047 (PO-45102)", evidenceIds: [ev(6)], countNumbers: [1] }),
    tx(3, { kind: "FIAT_WIRE", status: "DOCUMENTED", occurredAt: d("2022-12-09"), amount: "1821600.00", senderText: "Harrow Freight Systems, Inc.", receiverText: "Norvale Industrial Supply", bank: "Fifth Lakes Bank", accountRef: "Operating ****4410", purpose: "Substitute bearings and expedite fee (invoice NV-88213)", evidenceIds: [ev(19)], factIds: [fact(14)], countNumbers: [1, 2] }),
    tx(5, { kind: "FIAT_WIRE", status: "ASSERTED", occurredAt: d("2022-12-16"), amount: "18450.50", currency: "EUR", senderText: "Harrow Freight Systems, Inc.", receiverText: "Lindqvist Wälzlager GmbH", purpose: "Inspection of lot 2209 samples in Germany", evidenceIds: [ev(16)] }),
    tx(6, { kind: "CRYPTO", status: "UNVERIFIED", occurredAt: d("2023-01-05"), amount: "0.12500000", currency: "BTC", senderText: "Calder treasury wallet", receiverText: "Unknown wallet", purpose: "Transfer found in Calder's ledger export", notes: "Amount to eight places as the ledger shows it." }),
    tx(4, { kind: "INTERNAL_TRANSFER", status: "UNVERIFIED", occurredAt: d("2022-12-31"), dateNote: "Booked in the December 2022 period", amount: "450000.00", senderText: "Calder operating accounts", receiverText: "Calder warranty reserve (2410)", purpose: "Reserve for the Harrow exposure on lot 2209", notes: "An accrual, not a payment; shows Calder expected the claim.", evidenceIds: [ev(30)] }),
  ];

  const damage = (n: number, more: Partial<DamageRecord> & Pick<DamageRecord, "category" | "theory">): DamageRecord => ({
    id: `dmg_hfs_${String(n).padStart(2, "0")}`,
    code: `DMG-${String(n).padStart(3, "0")}`,
    claimantId: null,
    claimantText: "Harrow Freight Systems, Inc.",
    calculation: null,
    formula: null,
    amountClaimed: null,
    amountMin: null,
    amountMax: null,
    currency: "USD",
    calculatedAt: null,
    assumptions: null,
    expertNeeded: false,
    attorneyApproved: false,
    disclosureReady: false,
    notes: null,
    countNumbers: [],
    evidenceIds: [],
    witnessIds: [],
    inputs: [],
    version: "1",
    ...more,
  });
  const damages: DamageRecord[] = [
    damage(1, {
      category: "OTHER",
      theory: "Cover: the cost of the substitute bearings above the contract price, and the expedite fee.",
      calculation: "7,200 bearings at $248.00 less the contract price of $212.50, plus the $36,000.00 expedite fee.",
      formula: "[Quantity] × ([Cover price] − [Contract price]) + [Expedite fee]",
      amountClaimed: "291600.00",
      calculatedAt: "2023-01-24T16:00:00Z",
      assumptions: "Norvale's price was the best available for delivery within a week.",
      attorneyApproved: true,
      disclosureReady: true,
      countNumbers: [1, 2],
      evidenceIds: [ev(19), ev(3)],
      witnessIds: [person(BELL)],
      inputs: [
        { ordinal: 1, label: "Quantity", value: "7200", unit: "bearings", evidenceId: ev(19), note: null },
        { ordinal: 2, label: "Cover price", value: "248.00", unit: "USD each", evidenceId: ev(19), note: null },
        { ordinal: 3, label: "Contract price", value: "212.50", unit: "USD each", evidenceId: ev(3), note: null },
        { ordinal: 4, label: "Expedite fee", value: "36000.00", unit: "USD", evidenceId: ev(19), note: null },
      ],
    }),
    damage(2, {
      category: "LOST_REVENUE",
      theory: "Line 3 downtime: parcels delayed or rerouted while the line was down.",
      calculation: "89,700 parcels at $1.85 each.",
      formula: "[Parcels delayed] × [Cost per parcel]",
      amountClaimed: "165945.00",
      amountMin: "150000.00",
      amountMax: "180000.00",
      calculatedAt: "2023-01-20T12:00:00Z",
      expertNeeded: true,
      notes: "The per-parcel cost needs a source before disclosure.",
      countNumbers: [1, 2, 3],
      evidenceIds: [ev(18), ev(26)],
      witnessIds: [person(BELL), person(CHO)],
      inputs: [
        { ordinal: 1, label: "Parcels delayed", value: "89700", unit: "parcels", evidenceId: ev(18), note: null },
        { ordinal: 2, label: "Cost per parcel", value: "1.85", unit: "USD", evidenceId: null, note: "Finance's estimate; source needed" },
      ],
    }),
    damage(3, {
      category: "INTEREST",
      theory: "Prejudgment interest on the cover costs from the day of the cover purchase.",
      formula: "[Principal] × [Rate] × 266 ÷ 365",
      countNumbers: [1, 2],
      inputs: [
        { ordinal: 1, label: "Principal", value: "291600.00", unit: "USD", evidenceId: null, note: "DMG-001" },
        { ordinal: 2, label: "Rate", value: "5", unit: "% a year", evidenceId: null, note: "Statutory rate to be confirmed for each year" },
        { ordinal: 3, label: "From", value: "2022-12-09", unit: null, evidenceId: ev(19), note: null },
      ],
    }),
  ];

  // The complaint and the answer, split into the paragraphs counsel works with.
  const cp = (n: string, ordinal: number, text: string, countNumbers: number[] = [], factIds: string[] = [], page: number | null = 1): ParagraphRecord => ({
    id: `par_hfs_c${n}`,
    number: n,
    ordinal,
    page,
    text,
    defense: false,
    countNumbers,
    factIds,
    answersId: null,
  });
  const complaint = [
    cp("1", 1, "Plaintiff Harrow Freight Systems, Inc. is an Ohio corporation with its principal place of business in Dayton, Ohio."),
    cp("2", 2, "Defendant Calder Brightline Components LLC is a Delaware limited liability company that manufactures and sells roller bearings."),
    cp("3", 3, "This Court has jurisdiction under 28 U.S.C. § 1332."),
    cp("8", 4, "On 14 March 2022 the parties entered into the Master Supply Agreement.", [1, 2], [fact(1)], 2),
    cp("9", 5, "Section 7.1 of the agreement warrants that the goods are free from defects in material and workmanship for 24 months from delivery.", [2], [fact(2)], 2),
    cp("10", 6, "Schedule A requires BR-7 bearings of through-hardened 52100 steel at 60-64 HRC.", [2, 3], [fact(3)], 2),
    cp("12", 7, "On 20 June 2022 Harrow ordered 4,800 BR-7 bearings for delivery by 2 September 2022.", [1], [fact(4)], 3),
    cp("15", 8, "Calder did not deliver by 2 September 2022; the bearings arrived a week late.", [1], [fact(8)], 3),
    cp("16", 9, "Calder shipped lot BR-7-2209 knowing that it had failed Calder's own hardness test.", [2], [], 3),
    cp("18", 10, "Within six weeks of installation, 38 bearings from lot BR-7-2209 seized on line 3 of Harrow's Dayton hub.", [2, 3], [fact(9)], 4),
    cp("21", 11, "On 15 November 2022 Harrow gave Calder written notice of the nonconformity under section 7.4.", [1, 2, 3], [fact(11)], 4),
    cp("23", 12, "Calder refused to replace the bearings.", [1], [fact(13)], 4),
    cp("27", 13, "Harrow bought substitute bearings from Norvale Industrial Supply for $1,821,600.00.", [1, 2], [fact(14)], 5),
    cp("29", 14, "The outage on line 3 delayed some 89,700 parcels.", [1], [fact(15)], 5),
  ];
  const ap = (n: string, ordinal: number, text: string, answers: string | null, defense = false): ParagraphRecord => ({
    id: `par_hfs_a${n}`,
    number: n,
    ordinal,
    page: ordinal < 8 ? 1 : 2,
    text,
    defense,
    countNumbers: [],
    factIds: [],
    answersId: answers === null ? null : `par_hfs_c${answers}`,
  });
  const answer = [
    ap("1", 1, "Admitted.", "1"),
    ap("2", 2, "Admitted.", "2"),
    ap("8", 3, "Admitted.", "8"),
    ap("9", 4, "The agreement speaks for itself; Calder denies any characterisation inconsistent with it.", "9"),
    ap("10", 5, "Admitted that Schedule A states the hardness requirement quoted.", "10"),
    ap("12", 6, "Admitted.", "12"),
    ap("15", 7, "Denied.", "15"),
    ap("16", 8, "Denied.", "16"),
    ap("18", 9, "Calder lacks knowledge or information sufficient to form a belief and therefore denies.", "18"),
    ap("21", 10, "Admitted that Calder received a letter dated 15 November 2022.", "21"),
    ap("23", 11, "Denied.", "23"),
    ap("F1", 12, "First defense: the failures result from improper installation and lubrication.", null, true),
    ap("F2", 13, "Second defense: Harrow failed to mitigate its damages.", null, true),
    ap("F3", 14, "Third defense: section 7.4 limits Harrow's remedy to replacement.", null, true),
  ];
  answer.find((p) => p.number === "F1")!.factIds = [fact(10)];
  const response = (complaintNumber: string, kind: ResponseRecord["kind"], confirmed: boolean, note: string | null = null): ResponseRecord => ({
    paragraphId: `par_hfs_c${complaintNumber}`,
    answerId: "plead_hfs_02",
    answerParagraphId: `par_hfs_a${complaintNumber}`,
    kind,
    confirmed,
    note,
  });
  const responses: ResponseRecord[] = [
    response("1", "ADMITTED", true),
    response("2", "ADMITTED", true),
    response("8", "ADMITTED", true),
    response("9", "UNCLEAR", false, "A 'speaks for itself' response; treat as denied."),
    response("10", "PARTIAL", true),
    response("12", "ADMITTED", true),
    response("15", "DENIED", true),
    response("16", "DENIED", true),
    response("18", "LACKS_KNOWLEDGE", true),
    response("21", "ADMITTED", false, "Receipt admitted; timeliness not addressed."),
    response("23", "DENIED", true),
  ];

  const auditAction = (n: number, daysBack: number, hour: number, actor: [string | null, string], action: string, entityType: string, entityId: string | null, entityLabel: string | null, previousValue: unknown = null, newValue: unknown = null): AuditRecord => ({
    id: `aud_hfs_${String(n).padStart(3, "0")}`,
    at: at(daysBack, hour, (n * 7) % 60),
    actorId: actor[0],
    actorLabel: actor[1],
    action,
    entityType,
    entityId,
    entityLabel,
    channel: actor[0] === null ? "system" : n % 3 === 0 ? "web" : "desktop",
    ip: actor[0] === null ? null : "198.51.100.23",
    previousValue,
    newValue,
  });
  const dana: [string, string] = ["usr_dana", "Dana Okafor"];
  const lee: [string, string] = ["usr_lee", "Jordan Lee"];
  const sam: [string, string] = ["usr_sam", "Sam Whitfield"];
  const ai: [null, string] = [null, "AI"];
  const leeByMail: [string, string] = ["usr_lee", "Jordan Lee <jlee@ashdownpryce.example>"];
  const audit: AuditRecord[] = [
    auditAction(1, 13, 9, dana, "matter.open", "matter", "mat_harrow_calder", "Harrow v. Calder Brightline"),
    auditAction(2, 13, 10, lee, "evidence.edit", "evidence", ev(26), "HFS-0026", { productionStatus: "INGESTED" }, { productionStatus: "COLLECTED" }),
    auditAction(3, 12, 14, ai, "suggestion.create", "suggestion", "sug_hfs_01", "Ortiz's call notes conflict with the certificate"),
    auditAction(4, 11, 11, sam, "evidence.upload", "evidence", ev(31), "HFS-0031"),
    auditAction(5, 11, 15, dana, "fact.edit", "fact", fact(6), "F-006", { status: "ALLEGED" }, { status: "CORROBORATED" }),
    auditAction(6, 10, 9, lee, "gap.create", "gap", "gap_hfs_06", "Keefe has not confirmed his testimony"),
    auditAction(7, 9, 16, dana, "composer.save", "document", "doc_hfs_01", "Motion for partial summary judgment"),
    auditAction(8, 8, 10, sam, "time.record", "time_entry", null, null),
    auditAction(9, 7, 13, dana, "damages.approve", "damage", "dmg_hfs_01", "DMG-001", { attorneyApproved: false }, { attorneyApproved: true }),
    auditAction(10, 6, 10, ai, "issue.create", "issue", "iss_hfs_05", "I-005"),
    auditAction(11, 6, 17, lee, "witness.edit", "witness", person(KEEFE), "Tom Keefe"),
    auditAction(12, 5, 9, dana, "evidence.download", "evidence", ev(17), "HFS-0017"),
    auditAction(13, 4, 11, sam, "timeline.edit", "timeline_event", "tl_hfs_09", "Line 3 downtime"),
    auditAction(14, 3, 14, dana, "composer.comment", "document", "doc_hfs_01", "Motion for partial summary judgment"),
    auditAction(15, 3, 15, lee, "request.edit", "request", "req_hfs_02", "Calder's first interrogatories"),
    auditAction(16, 2, 10, dana, "privilege.determine", "evidence", ev(23), "HFS-0023", { privilege: "POTENTIALLY_PRIVILEGED" }, { privilege: "ATTORNEY_CLIENT" }),
    auditAction(17, 1, 9, ai, "agent.run", "agent_job", null, "Contradiction agent"),
    auditAction(18, 1, 16, leeByMail, "fact.link", "fact", fact(15), "F-015"),
    auditAction(19, 0, 8, dana, "matter.open", "matter", "mat_harrow_calder", "Harrow v. Calder Brightline"),
    // From a phone and from the Word add-in; a value that is a number, and one that is a list.
    { ...auditAction(20, 2, 12, sam, "damages.edit", "damage", "dmg_hfs_02", "DMG-002", 5, 7), channel: "mobile" },
    { ...auditAction(21, 1, 11, lee, "composer.edit", "document", "doc_hfs_01", "Motion for partial summary judgment", null, ["Section 3", "Section 4"]), channel: "office" },
  ];

  const suggestion = (n: number, more: Partial<SuggestionRecord> & Pick<SuggestionRecord, "agent" | "kind" | "title" | "payload">): SuggestionRecord => ({
    id: `sug_hfs_${String(n).padStart(2, "0")}`,
    rationale: null,
    citations: [],
    status: "PENDING",
    evidenceId: null,
    tone: "amber",
    reasons: [],
    held: null,
    reviewedBy: null,
    reviewedAt: null,
    reviewNote: null,
    createdAt: at(12 - n, 14, 0),
    ...more,
  });
  const suggestions: SuggestionRecord[] = [
    suggestion(1, {
      agent: "CONTRADICTION",
      kind: "CONTRADICTION",
      title: "Ortiz's 21 November remarks conflict with the certificate of conformance",
      rationale: "The call notes record Ortiz saying part of lot 2209 was released on a deviation; the certificate says the lot conforms in all respects.",
      payload: { statementA: "Some of 2209 was released on a deviation.", statementB: "The goods conform in all respects to the purchase order and Schedule A.", severity: "HIGH" },
      citations: [src(21, "Notes of the 21 November call with Calder"), src(27, "Certificate of conformance, lot BR-7-2209")],
      evidenceId: ev(21),
      tone: "red",
      reasons: ["Same lot, opposite statements", "Both from Calder employees"],
    }),
    suggestion(2, {
      agent: "FACT",
      kind: "FACT",
      title: "Add a fact: Calder booked a $450,000 warranty reserve for lot 2209",
      payload: { statement: "Calder booked a warranty reserve of $450,000.00 for the Harrow exposure on lot 2209 in December 2022.", status: "CORROBORATED", occurredAt: "2022-12-31", evidenceCodes: ["HFS-0030"] },
      citations: [src(30, "Warranty reserve entries")],
      evidenceId: ev(30),
      tone: "green",
      reasons: ["Stated in a produced ledger extract"],
    }),
    suggestion(3, {
      agent: "PRIVILEGE",
      kind: "PRIVILEGE",
      title: "HFS-0029 mentions advice from counsel",
      rationale: "A message of 9 November in the Slack export refers to 'what legal said'.",
      payload: { evidenceId: ev(29), privilege: "POTENTIALLY_PRIVILEGED" },
      citations: [src(29, "Slack export: Dayton operations channel")],
      evidenceId: ev(29),
      reasons: ["Reference to legal advice"],
    }),
    suggestion(4, {
      agent: "WITNESS",
      kind: "WITNESS_KNOWLEDGE",
      title: "Raymond Cho can speak to the rerouted trailers",
      payload: { personId: person(CHO), subject: "Trailers rerouted from Dayton to Columbus on 8 and 9 November 2022" },
      citations: [src(16, "Text messages: Keefe and Cho, line 3 downtime"), src(26, "Freightline dispatch records")],
      evidenceId: ev(16),
      tone: "green",
    }),
    suggestion(5, {
      agent: "FACT",
      kind: "LINK",
      title: "Link HFS-0016 to F-015",
      payload: { factId: fact(15), evidenceId: ev(16), relation: "CORROBORATES" },
      status: "ACCEPTED",
      tone: "green",
      reviewedBy: "Jordan Lee",
      reviewedAt: at(1, 16, 0),
    }),
    suggestion(6, {
      agent: "TIMELINE",
      kind: "TIMELINE_EVENT",
      title: "Add an event: Calder's second heat treatment of lot 2209",
      payload: { title: "Second heat treatment of lot 2209", occurredAt: "2022-08-31" },
      status: "REJECTED",
      reviewedBy: "Dana Okafor",
      reviewedAt: at(3, 11, 0),
      reviewNote: "Already covered by the QA report event.",
    }),
    // Two on hold (one with the reason), and one the agent could tie to no record.
    suggestion(7, {
      agent: "GAP",
      kind: "GAP",
      title: "No document shows who approved the deviation for lot 2209",
      rationale: "Ortiz's call notes mention a deviation release, but no approval form is in the record.",
      payload: { title: "Approval of the lot 2209 deviation", severity: "HIGH" },
      citations: [src(21, "Notes of the 21 November call with Calder")],
      evidenceId: ev(21),
      held: { at: at(2, 11, 0), note: "Waiting for Calder's supplemental production." },
    }),
    suggestion(8, {
      agent: "DAMAGES",
      kind: "DAMAGE_INPUT",
      title: "Use the Norvale quote as the cover price for substitute bearings",
      payload: { input: "coverPrice", evidenceCodes: ["HFS-0038"] },
      citations: [src(38, "Norvale quote (firm drive)")],
      evidenceId: ev(38),
      held: { at: at(1, 10, 0), note: null },
    }),
    suggestion(9, {
      agent: "INTERVIEW",
      kind: "INTERVIEW_QUESTION",
      title: "Ask Keefe when he first heard the bearings were running hot",
      rationale: "The record does not say when the plant first noticed heat on line 3.",
      payload: { personId: person(KEEFE), question: "When did you first hear the line 3 bearings were running hot?" },
    }),
  ];

  // This week's time, and a timer that runs now.
  const days = weekdays(8);
  const entry = (n: number, userId: string, back: number, hour: number, minutes: number, narrative: string, more: Partial<TimeEntryRecord> = {}): TimeEntryRecord => {
    const startedAt = at(back, hour, 0);
    return {
      id: `te_hfs_${String(n).padStart(2, "0")}`,
      userId,
      day: day(back),
      startedAt,
      endedAt: new Date(Date.parse(startedAt) + minutes * 60_000).toISOString().replace(".000Z", "Z"),
      minutes,
      narrative,
      source: "MANUAL",
      status: "DRAFT",
      billable: true,
      taskCode: "L210",
      activityCode: "A103",
      approvedAt: null,
      exportedAt: null,
      updatedAt: startedAt,
      ...more,
    };
  };
  const timeEntries: TimeEntryRecord[] = [
    entry(1, "usr_dana", days[7], 9, 90, "Review Calder's interrogatories; outline objections", { status: "APPROVED", approvedAt: at(days[6], 18, 0), taskCode: "L310" }),
    entry(2, "usr_lee", days[7], 13, 240, "Draft responses to Calder's first interrogatories", { status: "APPROVED", approvedAt: at(days[6], 18, 0), taskCode: "L310", activityCode: "A103" }),
    entry(3, "usr_sam", days[6], 10, 120, "Collect and code Freightline subpoena return", { taskCode: "L320", activityCode: "A110" }),
    entry(4, "usr_dana", days[5], 14, 60, "Call with client (Bell) on damages and the Norvale purchase", { taskCode: "L120", activityCode: "A106" }),
    entry(5, "usr_lee", days[4], 9, 180, "Research cover damages under the Ohio UCC", { taskCode: "L120", activityCode: "A102" }),
    entry(6, "usr_dana", days[3], 10, 150, "Revise motion for partial summary judgment on Count II", { taskCode: "L430" }),
    entry(7, "usr_sam", days[3], 13, 45, "Prepare exhibits for the motion", { taskCode: "L430", activityCode: "A110", billable: false }),
    entry(8, "usr_dana", days[2], 16, 30, "Evidence review: lot 2209 deviation emails", { source: "AUTOMATIC", taskCode: null, activityCode: null }),
    entry(9, "usr_lee", days[1], 11, 120, "Prepare Keefe for declaration; send draft testimony", { taskCode: "L330", activityCode: "A104" }),
    entry(10, "usr_dana", days[1], 15, 75, "Review Voss report and draft expert disclosure", { taskCode: "L350" }),
    {
      id: "te_hfs_11",
      userId: "usr_dana",
      day: day(0),
      startedAt: new Date(now - 35 * 60_000).toISOString().replace(/\.\d{3}Z$/, "Z"),
      endedAt: null,
      minutes: 35,
      narrative: "Review Voss lab report",
      source: "MANUAL",
      status: "RUNNING",
      billable: true,
      taskCode: null,
      activityCode: null,
      approvedAt: null,
      exportedAt: null,
      updatedAt: null,
    },
    // Last month's time, billed, and older drafts a report over a longer range finds.
    entry(12, "usr_dana", 38, 10, 120, "Prepare initial disclosures", { status: "EXPORTED", approvedAt: at(37, 18, 0), exportedAt: at(33, 9, 0), taskCode: "L120", approvedRateCents: 58500 }),
    entry(13, "usr_lee", 38, 13, 96, "Research the notice provision of section 7.4", { status: "EXPORTED", approvedAt: at(37, 18, 0), exportedAt: at(33, 9, 0), taskCode: "L120", activityCode: "A102", approvedRateCents: 42000 }),
    entry(14, "usr_sam", 45, 9, 66, "Index the client's first document collection", { taskCode: "L320", activityCode: "A110" }),
    entry(15, "usr_dana", 60, 15, 42, "Strategy call with the client on the complaint", { status: "APPROVED", approvedAt: at(59, 18, 0), taskCode: "L110", activityCode: "A106", approvedRateCents: 58500 }),
  ];

  // Time captured today from the lead attorney's activity, not stored as entries yet.
  const sinceMidnight = Math.floor((now - Date.parse(`${day(0)}T00:00:00Z`)) / 60_000);
  const capturedAt = (share: number) => new Date(Date.parse(`${day(0)}T00:00:00Z`) + Math.floor(sinceMidnight * share) * 60_000).toISOString().replace(".000Z", "Z");
  const capturedTime = [
    { userId: "usr_dana", day: day(0), startedAt: capturedAt(0.25), minutes: Math.max(1, Math.min(18, Math.floor(sinceMidnight / 4))), narrative: "Evidence review: HFS-0022 release on deviation" },
    { userId: "usr_dana", day: day(0), startedAt: capturedAt(0.5), minutes: Math.max(1, Math.min(24, Math.floor(sinceMidnight / 4))), narrative: "Drafting: reply in support of partial summary judgment" },
  ];

  const content = composerContent;
  const snapshot = (n: number, title: string) => ({ id: ev(n), code: `HFS-${String(n).padStart(4, "0")}`, title });
  const motionAuthors: [{ id: string; name: string }, { id: string; name: string }] = [
    { id: "usr_dana", name: "Dana Okafor" },
    { id: "usr_lee", name: "Jordan Lee" },
  ];
  const motionItems = {
    report: recordItem(ev(15)),
    email: recordItem(ev(22)),
    certificate: recordItem(ev(27)),
    restamped: recordItem(restampedSince.evidenceId),
    deleted: deletedItem,
    screened: recordItem(ev(32)),
  };
  const motionPaper = paperWithEveryElement({ doc: 1, title: "Plaintiff’s motion for partial summary judgment on Count II", items: motionItems, authors: motionAuthors, at: (days) => at(days, 10, 0) });
  const documents: DocumentRecord[] = [
    {
      id: "doc_hfs_01",
      title: "Motion for partial summary judgment on Count II",
      docType: "motion",
      templateKey: "motion",
      status: "ATTORNEY_REVIEW",
      formatKey: "us-ohsd",
      updatedAt: at(3, 11, 40),
      updatedBy: "Dana Okafor",
      lock: null,
      revision: 7,
      words: 2140,
      location: "TAMBERON",
      path: null,
      content: motionPaper,
      contentSha256: null,
      trackChanges: true,
      exhibitStyle: "number",
      exhibits: [
        { evidenceId: ev(22), description: "Lanz email of 31 August 2022", snapshot: null },
        { evidenceId: ev(15), description: null, snapshot: null },
        { evidenceId: ev(27), description: "Certificate of conformance", snapshot: null },
      ],
      filedAt: null,
      filedReference: null,
      versions: [
        { id: "ver_hfs_01_1", number: 1, reason: "created", label: null, createdAt: at(12, 10, 0), createdBy: "Dana Okafor", content: content("Plaintiff's motion for partial summary judgment", ["Harrow moves for summary judgment on Count II."]), contentSha256: null },
        { id: "ver_hfs_01_2", number: 2, reason: "label", label: "Sent to Jordan", createdAt: at(8, 17, 0), createdBy: "Dana Okafor", content: paperSentForReview(motionPaper, 1), contentSha256: null },
        { id: "ver_hfs_01_7", number: 3, reason: "autosave", label: null, createdAt: at(3, 11, 40), createdBy: "Dana Okafor", content: null, contentSha256: null },
      ],
      comments: [
        { id: "cmt_hfs_01", blockId: paperBlockId(1, 7), quote: "failed its hardness test twice", body: "The second pass was 11 %, not a failure of every sample; say 'failed to meet Schedule A after two passes'.", author: { id: "usr_lee", name: "Jordan Lee" }, createdAt: at(4, 9, 10), resolvedAt: null, resolvedBy: null, replies: [{ id: "rep_hfs_01", body: "Agreed, will fix.", author: { id: "usr_dana", name: "Dana Okafor" }, createdAt: at(4, 10, 0) }] },
        { id: "cmt_hfs_02", blockId: paperBlockId(1, 9), quote: null, body: "Add the standard of review.", author: { id: "usr_lee", name: "Jordan Lee" }, createdAt: at(7, 15, 0), resolvedAt: at(5, 9, 0), resolvedBy: "Dana Okafor", replies: [] },
      ],
      pendingSuggestions: [],
    },
    {
      id: "doc_hfs_02",
      title: "Declaration of Tom Keefe",
      docType: "declaration",
      templateKey: "declaration",
      status: "DRAFT",
      formatKey: "us-ohsd",
      updatedAt: at(1, 12, 5),
      updatedBy: "Jordan Lee",
      lock: { userId: "usr_lee", name: "Jordan Lee", until: new Date(now + 10 * 60_000).toISOString().replace(/\.\d{3}Z$/, "Z") },
      revision: 2,
      words: 610,
      location: "FIRM_DRIVE",
      path: null,
      content: null,
      contentSha256: createHash("sha256").update(JSON.stringify(keefeDeclarationDraft)).digest("hex"),
      trackChanges: false,
      exhibitStyle: "letter",
      exhibits: [{ evidenceId: ev(10), description: "Photograph of a seized bearing", snapshot: snapshot(10, "Photograph: seized bearing, line 3") }],
      filedAt: null,
      filedReference: null,
      versions: [{ id: "ver_hfs_02_1", number: 1, reason: "created", label: null, createdAt: at(2, 9, 0), createdBy: "Jordan Lee", content: null, contentSha256: "0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9" }],
      comments: [],
      pendingSuggestions: [],
    },
    {
      id: "doc_hfs_03",
      title: "Harrow's second set of interrogatories",
      docType: "interrogatories",
      templateKey: "interrogatories",
      status: "DRAFT",
      formatKey: "us-ohsd",
      updatedAt: at(2, 16, 30),
      updatedBy: "Jordan Lee",
      lock: null,
      revision: 1,
      words: 380,
      location: "TAMBERON",
      path: null,
      content: content("Plaintiff's second set of interrogatories", ["Interrogatory No. 1: Identify every person who approved the release of lot BR-7-2209."]),
      contentSha256: null,
      trackChanges: false,
      exhibitStyle: "number",
      exhibits: [],
      filedAt: null,
      filedReference: null,
      versions: [],
      comments: [],
      pendingSuggestions: [],
    },
    {
      id: "doc_hfs_04",
      title: "Complaint",
      docType: "complaint",
      templateKey: "complaint",
      status: "FILED",
      formatKey: "us-ohsd",
      updatedAt: "2023-04-10T14:00:00Z",
      updatedBy: "Dana Okafor",
      lock: null,
      revision: 12,
      words: 4820,
      location: "TAMBERON",
      path: null,
      content: content("Complaint", complaint.map((p) => `${p.number}. ${p.text}`)),
      contentSha256: null,
      trackChanges: false,
      exhibitStyle: "letter",
      exhibits: [{ evidenceId: ev(1), description: "Master Supply Agreement", snapshot: snapshot(1, "Master Supply Agreement") }],
      filedAt: "2023-04-10T00:00:00Z",
      filedReference: "ECF No. 1",
      versions: [],
      comments: [],
      pendingSuggestions: [],
    },
    {
      // An appellate brief in the Sixth Circuit's layout: stacked caption, 14-point type.
      id: "doc_hfs_05",
      title: "Appellee’s brief on the warranty question",
      docType: "brief",
      templateKey: "brief",
      status: "PARTNER_REVIEW",
      formatKey: "us-ca6",
      updatedAt: at(5, 15, 20),
      updatedBy: "Jordan Lee",
      lock: null,
      revision: 3,
      words: 310,
      location: "TAMBERON",
      path: null,
      content: paperWithEveryElement({ doc: 5, title: "Brief of appellee Harrow Freight Systems, Inc.", items: motionItems, authors: motionAuthors, at: (days) => at(days + 4, 14, 0) }),
      contentSha256: null,
      trackChanges: true,
      exhibitStyle: "letter",
      exhibits: [{ evidenceId: ev(27), description: "Certificate of conformance", snapshot: null }],
      filedAt: null,
      filedReference: null,
      versions: [],
      comments: [],
      pendingSuggestions: [],
    },
    {
      // Shared with the California co-counsel: read-only here, on 28-line pleading paper.
      id: "doc_hfs_06",
      title: "Declaration for the California action",
      docType: "declaration",
      templateKey: "declaration",
      status: "CLIENT_REVIEW",
      formatKey: "ca-superior",
      updatedAt: at(6, 9, 45),
      updatedBy: "Dana Okafor",
      lock: null,
      revision: 2,
      words: 300,
      location: "TAMBERON",
      path: null,
      content: paperWithEveryElement({ doc: 6, title: "Declaration of Dana Okafor", items: motionItems, authors: motionAuthors, at: (days) => at(days + 6, 9, 0) }),
      contentSha256: null,
      trackChanges: false,
      exhibitStyle: "number",
      exhibits: [],
      filedAt: null,
      filedReference: null,
      versions: [],
      comments: [],
      pendingSuggestions: [],
      restricted: true,
    },
  ];

  return {
    counts: [
      { id: "count_hfs_1", number: 1, title: "Breach of contract", claimText: "Calder breached the Master Supply Agreement by delivering late and by refusing to replace nonconforming bearings under section 7.4.", assertedBy: ["Harrow Freight Systems, Inc."], assertedAgainst: ["Calder Brightline Components LLC"], alternativeTo: null, theory: "Late delivery of PO-44817 and refusal of the contractual replacement remedy.", notes: null, assessment: "PARTIALLY_SUPPORTED" },
      { id: "count_hfs_2", number: 2, title: "Breach of express warranty", claimText: "The bearings did not conform to the warranty of section 7.1 and the hardness requirement of Schedule A.", assertedBy: ["Harrow Freight Systems, Inc."], assertedAgainst: ["Calder Brightline Components LLC"], alternativeTo: null, theory: "Calder's own tests show lot 2209 was below 60 HRC; Calder shipped it on a deviation and certified conformance.", notes: "Strongest count; the subject of the motion for partial summary judgment.", assessment: "SUPPORTED" },
      { id: "count_hfs_3", number: 3, title: "Breach of the implied warranty of merchantability", claimText: "The bearings were not fit for the ordinary purposes for which such goods are used.", assertedBy: ["Harrow Freight Systems, Inc."], assertedAgainst: ["Calder Brightline Components LLC"], alternativeTo: 2, theory: null, notes: null, assessment: null },
    ],
    elements: [
      element(1, 1, "Valid contract", "The Master Supply Agreement and PO-44817 formed a binding contract.", "SUPPORTED", { confirmedBy: "Dana Okafor", confirmedAt: "2023-06-01T10:00:00Z" }),
      element(1, 2, "Harrow's performance", "Harrow paid for the goods and gave the notice the agreement requires.", "SUPPORTED", { evidenceIds: [ev(20)] }),
      element(1, 3, "Calder's breach", "Calder delivered late and refused to replace nonconforming bearings.", "PARTIALLY_SUPPORTED", { attorneyAssessment: "Late delivery is disputed; the refusal is admitted.", assessedBy: "Dana Okafor", assessedAt: "2023-06-12T15:00:00Z" }),
      element(1, 4, "Damages", "Harrow suffered loss as a result of the breach.", "PARTIALLY_SUPPORTED", { aiAnalysis: "Cover costs are documented; downtime losses rest on an estimate." }),
      element(2, 1, "Express warranty", "Section 7.1 and Schedule A are affirmations of fact that became part of the basis of the bargain.", "SUPPORTED"),
      element(2, 2, "Nonconformity", "The bearings did not meet the warranted hardness.", "SUPPORTED", { evidenceIds: [ev(17)], witnessIds: [person(VOSS)], authenticationNote: "QA-2209 produced by Calder; Lanz to authenticate at deposition." }),
      element(2, 3, "Timely notice", "Harrow notified Calder of the breach within a reasonable time.", "SUPPORTED"),
      element(2, 4, "Causation and damages", "The nonconformity caused Harrow's losses.", "PARTIALLY_SUPPORTED", { aiSuggestedStatus: "CONTRADICTED", aiAnalysis: "Calder blames lubrication; Voss's report rebuts it but is withheld as work product." }),
      element(3, 1, "Merchant seller", "Calder is a merchant with respect to bearings.", "EVIDENCE_NEEDED", { source: "AI_SUGGESTED" }),
      element(3, 2, "Not merchantable", "The bearings were not fit for their ordinary purpose.", "PARTIALLY_SUPPORTED"),
      element(3, 3, "Notice", "Harrow notified Calder within a reasonable time.", "SUPPORTED"),
      element(3, 4, "Damages", "The breach caused Harrow's losses.", "EVIDENCE_NEEDED"),
    ],
    gaps,
    facts: facts.map((f) => {
      const extra = factExtras[f.code];
      return {
        id: f.id,
        code: f.code,
        statement: f.text,
        status: f.status as FactRecordStatus,
        occurredAt: f.date === null ? null : d(f.date),
        dateNote: null,
        elementIds: extra?.elements ?? [],
        countNumbers: [],
        amount: extra?.amount ?? null,
        currency: extra?.amount ? (extra.currency ?? "USD") : null,
        attorneyNotes: extra?.notes ?? null,
        entities: extra?.entities ?? [],
        createdAt: "2023-05-15T12:00:00Z",
        version: "1",
      };
    }),
    factEvidence,
    factWitnesses,
    issues,
    contradictions,
    people: people(peopleList),
    parties: [
      { id: "pty_hfs_01", name: "Harrow Freight Systems, Inc.", kind: "ENTITY", role: "PLAINTIFF", personId: null },
      { id: "pty_hfs_02", name: "Calder Brightline Components LLC", kind: "ENTITY", role: "DEFENDANT", personId: null },
    ],
    affidavits: [
      {
        id: "aff_hfs_01",
        title: "Declaration of Tom Keefe regarding the line 3 failures",
        witnessId: person(KEEFE),
        witnessName: "Tom Keefe",
        status: "SUBMITTED",
        submittedAt: at(2, 17, 10),
        reviewedBy: null,
        updatedAt: at(2, 17, 10),
        body: [
          "I am the maintenance lead at Harrow's Dayton hub and have held that position since 2017.",
          "On the night of 7 to 8 November 2022 my team removed 38 seized BR-7 bearings from line 3. Every one came from lot BR-7-2209.",
          "The races showed spalling after about six weeks in service. I photographed two of the bearings that morning.",
          "Line 3 was greased on the schedule the manufacturer recommends throughout October and November 2022.",
        ],
        authorEmail: "tkeefe@harrowfreight.example",
        reviewedAt: null,
        reviewNote: null,
        signedName: null,
        signedPlace: null,
        signedAt: null,
        signedHash: null,
        signedClause: null,
      },
      {
        id: "aff_hfs_02",
        title: "Declaration of Priya Raman in support of summary judgment",
        witnessId: person(RAMAN),
        witnessName: "Priya Raman",
        status: "UNDER_REVIEW",
        submittedAt: at(6, 11, 0),
        reviewedBy: "Dana Okafor",
        updatedAt: at(5, 9, 30),
        body: [
          "I am Harrow's procurement manager and negotiated the Master Supply Agreement.",
          "On 2 September 2022, the delivery date of PO-44817, no bearings had arrived at Dayton.",
          "On the call of 21 November 2022 Gina Ortiz said that some of lot 2209 had been released on a deviation.",
        ],
        authorEmail: "praman@harrowfreight.example",
        reviewedAt: at(5, 9, 30),
        reviewNote: "Paragraph 3: quote the call notes exactly.",
        signedName: null,
        signedPlace: null,
        signedAt: null,
        signedHash: null,
        signedClause: null,
      },
      {
        id: "aff_hfs_03",
        title: "Declaration of Marcus Bell on the cover purchase",
        witnessId: person(BELL),
        witnessName: "Marcus Bell",
        status: "SIGNED",
        submittedAt: "2023-08-01T10:00:00Z",
        reviewedBy: "Dana Okafor",
        updatedAt: "2023-08-04T16:20:00Z",
        body: [
          "I am Harrow's vice president of operations.",
          "After Calder refused to replace the bearings, I approved the purchase of 7,200 substitute bearings from Norvale Industrial Supply for $1,821,600.00.",
        ],
        authorEmail: "mbell@harrowfreight.example",
        reviewedAt: "2023-08-02T12:00:00Z",
        reviewNote: null,
        signedName: "Marcus Bell",
        signedPlace: "Dayton, Ohio",
        signedAt: "2023-08-04T16:20:00Z",
        signedHash: "9c2f5e1a7b3d8046e1f2a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7f8",
        signedClause: "I declare under penalty of perjury that the foregoing is true and correct.",
      },
      {
        id: "aff_hfs_04",
        title: "Declaration of Tom Keefe on the line 3 grease schedule",
        witnessId: person(KEEFE),
        witnessName: "Tom Keefe",
        status: "DRAFT",
        submittedAt: null,
        reviewedBy: null,
        updatedAt: at(1, 15, 0),
        body: [],
        authorEmail: "tkeefe@harrowfreight.example",
        reviewedAt: null,
        reviewNote: null,
        signedName: null,
        signedPlace: null,
        signedAt: null,
        signedHash: null,
        signedClause: null,
      },
      {
        id: "aff_hfs_05",
        title: "Declaration of Priya Raman on the purchase orders",
        witnessId: person(RAMAN),
        witnessName: "Priya Raman",
        status: "RETURNED_FOR_REVISION",
        submittedAt: at(9, 10, 0),
        reviewedBy: "Dana Okafor",
        updatedAt: at(8, 16, 45),
        body: [
          "I issued purchase order PO-44817 for 9,000 BR-7 bearings on 14 July 2022.",
          "The order named lot BR-7-2209 as the lot to be shipped.",
        ],
        authorEmail: "praman@harrowfreight.example",
        reviewedAt: at(8, 16, 45),
        reviewNote: "Attach the purchase order as an exhibit and cite it in paragraph 1.",
        signedName: null,
        signedPlace: null,
        signedAt: null,
        signedHash: null,
        signedClause: null,
      },
      {
        id: "aff_hfs_06",
        title: "Declaration of Marcus Bell on the replacement schedule",
        witnessId: person(BELL),
        witnessName: "Marcus Bell",
        status: "ACCEPTED",
        submittedAt: at(4, 9, 15),
        reviewedBy: "Dana Okafor",
        updatedAt: at(3, 11, 0),
        body: [
          "Harrow replaced the failed bearings on lines 1 to 4 between 9 November and 2 December 2022.",
          "Each line stood idle for at least two shifts while its bearings were replaced.",
        ],
        authorEmail: "mbell@harrowfreight.example",
        reviewedAt: at(3, 11, 0),
        reviewNote: null,
        signedName: null,
        signedPlace: null,
        signedAt: null,
        signedHash: null,
        signedClause: null,
      },
    ],
    timeline,
    transactions,
    damages,
    requests: [
      {
        id: "req_hfs_01",
        direction: "SERVED",
        kind: "PRODUCTION",
        title: "Harrow's first requests for production",
        otherParty: "Calder Brightline Components LLC",
        servedAt: d("2023-07-10"),
        servedBy: "EMAIL",
        dueAt: d("2023-08-09"),
        respondedAt: d("2023-08-09"),
        documentId: null,
        notes: "Calder produced CB000001-CB000412 with its response.",
        items: [
          { id: "rqi_hfs_01", number: 1, text: "All heat-treatment records for lot BR-7-2209.", objections: "Overbroad as to 'all records'.", response: "Calder will produce the furnace logs and QA-2209.", admission: null },
          { id: "rqi_hfs_02", number: 2, text: "All deviation approvals for BR-7 bearings shipped to Harrow.", objections: null, response: "Calder will produce responsive documents.", admission: null },
          { id: "rqi_hfs_03", number: 3, text: "All communications with Harrow about lots 2209 and 2210.", objections: null, response: "Produced.", admission: null },
          { id: "rqi_hfs_04", number: 4, text: "Documents showing any reserve or accrual for Harrow's warranty claim.", objections: "Confidential financial information.", response: null, admission: null },
        ],
      },
      {
        id: "req_hfs_02",
        direction: "RECEIVED",
        kind: "INTERROGATORIES",
        title: "Calder's first set of interrogatories",
        otherParty: "Calder Brightline Components LLC",
        servedAt: d(day(20)),
        servedBy: "ELECTRONIC_FILING",
        dueAt: d(day(-10)),
        respondedAt: null,
        documentId: null,
        notes: null,
        items: [
          { id: "rqi_hfs_05", number: 1, text: "Identify every person responsible for lubricating line 3 in October and November 2022.", objections: null, response: "Tom Keefe and the Dayton maintenance crew; see the schedule produced as HFS-0029.", admission: null },
          { id: "rqi_hfs_06", number: 2, text: "Describe how BR-7 bearings were installed on line 3.", objections: null, response: "By press fit according to the manufacturer's instructions.", admission: null },
          { id: "rqi_hfs_07", number: 3, text: "State every fact supporting your claim of lost revenue.", objections: "Premature; expert discovery has not begun.", response: null, admission: null },
          { id: "rqi_hfs_08", number: 4, text: "Identify all suppliers asked to quote substitute bearings.", objections: null, response: null, admission: null },
          { id: "rqi_hfs_09", number: 5, text: "Identify every document you contend shows that Calder knew lot 2209 was nonconforming.", objections: "Calls for attorney work product.", response: null, admission: null },
        ],
      },
      {
        id: "req_hfs_03",
        direction: "RECEIVED",
        kind: "ADMISSION",
        title: "Calder's first requests for admission",
        otherParty: "Calder Brightline Components LLC",
        servedAt: d(day(12)),
        servedBy: "EMAIL",
        dueAt: d(day(-18)),
        respondedAt: null,
        documentId: null,
        notes: null,
        items: [
          { id: "rqi_hfs_10", number: 1, text: "Admit that Harrow accepted delivery of lot BR-7-2209.", objections: null, response: null, admission: "ADMITTED" },
          { id: "rqi_hfs_11", number: 2, text: "Admit that Harrow did not lubricate line 3 between 1 and 7 November 2022.", objections: null, response: null, admission: "DENIED" },
          { id: "rqi_hfs_12", number: 3, text: "Admit that lot BR-7-2210 performed without failure.", objections: null, response: "Two bearings were replaced for noise on 14 November 2022.", admission: "PARTIAL" },
          { id: "rqi_hfs_13", number: 4, text: "Admit that Harrow did not ask any supplier other than Norvale to quote.", objections: null, response: null, admission: null },
        ],
      },
      {
        id: "req_hfs_04",
        direction: "SERVED",
        kind: "INTERROGATORIES",
        title: "Harrow's second set of interrogatories",
        otherParty: "Calder Brightline Components LLC",
        servedAt: null,
        servedBy: null,
        dueAt: null,
        respondedAt: null,
        documentId: "doc_hfs_03",
        notes: "Drafting in the composer.",
        items: [{ id: "rqi_hfs_14", number: 1, text: "Identify every person who approved the release of lot BR-7-2209.", objections: null, response: null, admission: null }],
      },
    ],
    disclosure: {
      id: "draft",
      rule: "Fed. R. Civ. P. 26(a)(1)",
      people: [],
      documents: [],
      insurance: [
        { description: "Calder's commercial general liability policy", party: "Calder Brightline Components LLC", status: "ATTORNEY_REVIEWING" },
        { description: "Harrow's business interruption coverage", party: "Harrow Freight Systems, Inc.", status: "LOCATED" },
      ],
    },
    productions: [
      {
        id: "prod_hfs_01",
        name: "Harrow's first production",
        recipient: "Stroud Kellerman LLP (counsel for Calder)",
        producedAt: "2023-08-15T00:00:00Z",
        notes: "Served in answer to Calder's first requests for production.",
        items: [
          ...[
            [1, "HFS000001", "HFS000024"],
            [2, "HFS000025", "HFS000031"],
            [3, "HFS000032", "HFS000033"],
            [4, "HFS000034", "HFS000035"],
            [7, "HFS000036", "HFS000036"],
            [8, "HFS000037", "HFS000037"],
            [9, "HFS000038", "HFS000038"],
            [13, "HFS000039", "HFS000039"],
            [14, "HFS000040", "HFS000041"],
          ].map(([n, begin, end], i) => ({ id: `pi_hfs_${i + 1}`, evidenceId: ev(n as number), withheld: false, logReason: null, batesBegin: begin as string, batesEnd: end as string })),
          { id: "pi_hfs_10", evidenceId: ev(23), withheld: true, logReason: "Communication with counsel made to obtain legal advice.", batesBegin: null, batesEnd: null },
        ],
        privilegeLog: [{ id: "pl_hfs_01", evidenceId: ev(23), description: "Email from client to counsel providing a chronology at counsel's request.", privilege: "ATTORNEY_CLIENT", extra: {} }],
      },
      {
        id: "prod_hfs_02",
        name: "Harrow's second production",
        recipient: "Stroud Kellerman LLP (counsel for Calder)",
        producedAt: null,
        notes: "Damages documents; not yet stamped.",
        items: [
          { id: "pi_hfs_11", evidenceId: ev(19), withheld: false, logReason: null, batesBegin: null, batesEnd: null },
          { id: "pi_hfs_12", evidenceId: ev(20), withheld: false, logReason: null, batesBegin: null, batesEnd: null },
          { id: "pi_hfs_13", evidenceId: ev(26), withheld: false, logReason: null, batesBegin: null, batesEnd: null },
          { id: "pi_hfs_14", evidenceId: ev(17), withheld: true, logReason: "Report of a consulting expert prepared at counsel's request.", batesBegin: null, batesEnd: null },
        ],
        privilegeLog: [{ id: "pl_hfs_02", evidenceId: ev(17), description: null, privilege: null, extra: {} }],
      },
    ],
    pleadings: [
      { id: "plead_hfs_01", title: "Complaint", kind: "COMPLAINT", filedAt: "2023-04-10T00:00:00Z", court: "United States District Court for the Southern District of Ohio", docketNo: "2:23-cv-01482", respondsToId: null, evidenceId: ev(24), notes: null, paragraphs: complaint },
      { id: "plead_hfs_02", title: "Answer and affirmative defenses", kind: "ANSWER", filedAt: "2023-05-22T00:00:00Z", court: "United States District Court for the Southern District of Ohio", docketNo: "2:23-cv-01482", respondsToId: "plead_hfs_01", evidenceId: ev(25), notes: "Calder did not answer paragraphs 3, 27 and 29.", paragraphs: answer },
    ],
    responses,
    authorities: authorities(),
    folders: [
      {
        id: "fold_hfs_01",
        name: "Warranty and notice",
        visibility: "TEAM",
        createdById: "usr_lee",
        createdBy: "Jordan Lee",
        createdAt: "2023-06-10T10:00:00Z",
        updatedAt: at(4, 12, 0),
        items: [
          { id: "fi_hfs_01", kind: "AUTHORITY", authorityId: "auth_hfs_01", paragraph: null, page: null, text: null, note: "Controlling on certificates of conformance.", query: null, createdBy: "Jordan Lee", createdAt: "2023-06-10T10:05:00Z" },
          { id: "fi_hfs_02", kind: "PASSAGE", authorityId: "auth_hfs_01", paragraph: 2, page: "409", text: "A certificate of conformance that accompanies the goods is an affirmation of fact about them.", note: null, query: null, createdBy: "Jordan Lee", createdAt: "2023-06-10T10:07:00Z" },
          { id: "fi_hfs_03", kind: "NOTE", authorityId: null, paragraph: null, page: null, text: null, note: "Check whether the 6th Circuit has addressed notice by email.", query: null, createdBy: "Dana Okafor", createdAt: at(4, 12, 0) },
        ],
      },
      {
        id: "fold_hfs_02",
        name: "Cover damages",
        visibility: "PRIVATE",
        createdById: "usr_dana",
        createdBy: "Dana Okafor",
        createdAt: "2023-07-01T09:00:00Z",
        updatedAt: "2023-07-01T09:00:00Z",
        items: [
          { id: "fi_hfs_04", kind: "QUERY", authorityId: null, paragraph: null, page: null, text: null, note: null, query: { q: "cover substitute goods reasonable price", mode: "keywords", type: "cases", court: "all" }, createdBy: "Dana Okafor", createdAt: "2023-07-01T09:00:00Z" },
          { id: "fi_hfs_05", kind: "AUTHORITY", authorityId: "auth_hfs_03", paragraph: null, page: null, text: null, note: null, query: null, createdBy: "Dana Okafor", createdAt: "2023-07-01T09:02:00Z" },
        ],
      },
      {
        id: "fold_hfs_03",
        name: "For the client: warranty law",
        visibility: "CLIENT_SHARED",
        createdById: "usr_lee",
        createdBy: "Jordan Lee",
        createdAt: "2023-08-02T15:00:00Z",
        updatedAt: "2023-08-02T15:05:00Z",
        items: [
          { id: "fi_hfs_06", kind: "AUTHORITY", authorityId: "auth_hfs_04", paragraph: null, page: null, text: null, note: "The statute the express-warranty count rests on.", query: null, createdBy: "Jordan Lee", createdAt: "2023-08-02T15:05:00Z" },
        ],
      },
    ],
    propositions: [
      { id: "prop_hfs_01", text: "A seller's certificate of conformance is an affirmation of fact that becomes part of the basis of the bargain.", issue: "Express warranty", place: "Motion, section II.A", countId: "count_hfs_2", elementId: "el_hfs_2_1", sourceDocumentId: "doc_hfs_01", links: [{ id: "pl_hfs_l1", authorityId: "auth_hfs_01", relation: "SUPPORTS", pinCite: "409", aiSuggested: false, verified: true }, { id: "pl_hfs_l2", authorityId: "auth_hfs_04", relation: "PROVIDES_RULE", pinCite: null, aiSuggested: false, verified: true }] },
      { id: "prop_hfs_02", text: "Notice given within three weeks of discovering the defect is timely as a matter of law.", issue: "Notice", place: null, countId: "count_hfs_2", elementId: "el_hfs_2_3", sourceDocumentId: null, links: [{ id: "pl_hfs_l3", authorityId: "auth_hfs_02", relation: "CONTRADICTS", pinCite: "88", aiSuggested: true, verified: false }] },
      { id: "prop_hfs_03", text: "A buyer who covers in good faith recovers the difference between the cover price and the contract price.", issue: "Damages", place: null, countId: "count_hfs_1", elementId: "el_hfs_1_4", sourceDocumentId: null, links: [{ id: "pl_hfs_l4", authorityId: "auth_hfs_05", relation: "BACKGROUND", pinCite: null, aiSuggested: false, verified: true }] },
    ],
    documents,
    timeEntries,
    capturedTime,
    expenses: [
      { id: "exp_hfs_01", userId: "usr_sam", day: day(days[6]), amountCents: 18450, description: "Courier: subpoena to Freightline Logistics", code: "E107", billable: true, status: "APPROVED", receiptId: null, createdAt: at(days[6], 12, 0) },
      { id: "exp_hfs_02", userId: "usr_dana", day: day(days[4]), amountCents: 96000, description: "Transcript of the Lanz deposition (expedited)", code: "E115", billable: true, status: "APPROVED", receiptId: ev(21), createdAt: at(days[4], 17, 30) },
      { id: "exp_hfs_03", userId: "usr_lee", day: day(days[2]), amountCents: 4200, description: "Parking at the Columbus courthouse", code: "E110", billable: false, status: "APPROVED", receiptId: null, createdAt: at(days[2], 18, 0) },
      { id: "exp_hfs_04", userId: "usr_dana", day: day(38), amountCents: 35000, description: "Filing fee: complaint", code: "E112", billable: true, status: "EXPORTED", receiptId: null, createdAt: at(38, 16, 0) },
    ],
    rates: [
      { id: "rate_hfs_01", userId: "usr_dana", matterId: null, centsPerHour: 65000, effectiveFrom: "2024-01-01T00:00:00Z", note: "Partner standard rate" },
      { id: "rate_hfs_02", userId: "usr_dana", matterId: "mat_harrow_calder", centsPerHour: 58500, effectiveFrom: "2024-01-01T00:00:00Z", note: "10 % client discount" },
      { id: "rate_hfs_03", userId: "usr_lee", matterId: null, centsPerHour: 42000, effectiveFrom: "2024-01-01T00:00:00Z", note: null },
      { id: "rate_hfs_04", userId: "usr_sam", matterId: null, centsPerHour: 19500, effectiveFrom: "2024-01-01T00:00:00Z", note: null },
      { id: "rate_hfs_05", userId: null, matterId: "mat_harrow_calder", centsPerHour: 30000, effectiveFrom: "2023-04-01T00:00:00Z", note: "Blended rate for anyone else on the case" },
    ],
    suggestions,
    jobs: [],
    audit,
    deadlines: [
      { id: "dl_hfs_01", title: "Serve responses to Calder's first interrogatories", dueAt: day(-10), confirmed: true, about: { kind: "request", id: "req_hfs_02", label: "Calder's first set of interrogatories" } },
      { id: "dl_hfs_02", title: "Respond to Calder's requests for admission", dueAt: day(-18), confirmed: true, about: { kind: "request", id: "req_hfs_03", label: "Calder's first requests for admission" } },
      { id: "dl_hfs_03", title: "Expert disclosures due", dueAt: day(-4), confirmed: true, about: null },
      { id: "dl_hfs_04", title: "File reply in support of partial summary judgment", dueAt: day(-40), confirmed: false, about: { kind: "document", id: "doc_hfs_01", label: "Motion for partial summary judgment on Count II" } },
      { id: "dl_hfs_05", title: "Meet and confer on Calder's production format", dueAt: day(2), confirmed: true, about: null },
    ],
    tasks: [
      { id: "task_hfs_01", title: "Get the lubrication logs from Tom Keefe", assignee: "Sam Whitfield", dueAt: day(-3), deadline: null, about: { kind: "gap", id: "gap_hfs_02", label: "Line 3 lubrication logs not collected" }, done: false },
      { id: "task_hfs_02", title: "Finalise Voss expert disclosure", assignee: "Dana Okafor", dueAt: day(-4), deadline: "dl_hfs_03", about: { kind: "witness", id: person(VOSS), label: "Dr. Helen Voss" }, done: false },
      { id: "task_hfs_03", title: "Draft interrogatory responses 3 to 5", assignee: "Jordan Lee", dueAt: day(-7), deadline: "dl_hfs_01", about: { kind: "request", id: "req_hfs_02", label: "Calder's first set of interrogatories" }, done: false },
      { id: "task_hfs_04", title: "Redact driver numbers in the Freightline records", assignee: "Sam Whitfield", dueAt: null, deadline: null, about: { kind: "evidence", id: ev(26), label: "HFS-0026 Freightline dispatch records" }, done: false },
      { id: "task_hfs_05", title: "Send Keefe his draft testimony", assignee: "Jordan Lee", dueAt: day(1), deadline: null, about: null, done: true },
    ],
    annotations: [
      { id: "ann_hfs_01", evidenceId: ev(22), layer: "ATTORNEY", page: 1, paragraph: null, text: "Key admission: release on deviation to meet our date.", createdAt: "2023-06-20T08:00:00Z", createdBy: "Dana Okafor" },
      { id: "ann_hfs_02", evidenceId: ev(22), layer: "AI", page: 1, paragraph: null, text: "Contradicts HFS-0027, signed by the same person nine days later.", createdAt: "2023-06-20T07:31:00Z", createdBy: null },
      { id: "ann_hfs_03", evidenceId: ev(15), layer: "PARALEGAL", page: 1, paragraph: null, text: "Second-pass figures at line 4.", createdAt: "2023-06-21T10:00:00Z", createdBy: "Sam Whitfield" },
    ],
    filesSettings: { allowFirmDrive: true, defaultFileLocation: "ASK", composerDraftLocation: "TAMBERON", aiOnLocalFiles: false, fingerprintCheck: "OPEN", shareLabel: "Ashdown case share (S:)" },
    screens: [
      { id: "scr_hfs_01", userId: "usr_dana", evidenceId: ev(32), confidentiality: null, reason: "Dana Okafor advised Calder's insurer on an unrelated matter in 2021.", setBy: "Alicia Moreno", setOn: "2023-06-01T09:00:00Z" },
      { id: "scr_hfs_02", userId: "usr_voss", evidenceId: null, confidentiality: "AEO", reason: "Retained expert: no attorneys’-eyes-only material.", setBy: "Alicia Moreno", setOn: "2024-02-12T10:00:00Z" },
    ],
    ingestions: [
      {
        ingestionId: "ing_hfs_01",
        status: "REVIEW",
        kind: "answer",
        filename: "Answer 2023-05-22.pdf",
        evidenceId: ev(25),
        createdAt: "2023-05-23T09:00:00Z",
        proposal: {
          parties: [{ name: "Calder Brightline Components LLC", role: "DEFENDANT" }],
          counts: [],
          people: [{ fullName: "Rachel Imrie", role: "Counsel for Calder" }],
          facts: [
            { statement: "Calder contends that improper installation and lubrication caused the failures.", paragraphs: ["F1"] },
            { statement: "Calder contends that section 7.4 limits Harrow's remedy to replacement.", paragraphs: ["F3"] },
          ],
          dates: [{ title: "Answer filed", iso: "2023-05-22", display: "22 May 2023", paragraphs: [] }],
        },
        notes: ["Three affirmative defenses found."],
        applied: null,
      },
    ],
    client: "Harrow Freight Systems, Inc.",
    juryDemand: true,
  };
}

type FactRecordStatus = CaseData["facts"][number]["status"];

function opinionParagraphs(texts: string[], firstPage: number) {
  return texts.map((t, i) => (i % 2 === 0 ? { t, p: [[0, String(firstPage + i / 2)] as [number, string]] } : { t }));
}

// The matter's authorities, and the few others the service's collection holds for searches.
function authorities(): CaseData["authorities"] {
  const base = {
    shortTitle: null,
    state: null,
    precedential: "Published",
    fullTitle: null,
    docketNumber: null,
    judges: null,
    disposition: null,
    syllabus: null,
    citations: [],
    opinions: [],
    citesIds: [],
    parentheticals: [],
  };
  return [
    {
      ...base,
      id: "auth_hfs_01",
      type: "CASE",
      title: "Brenner Logistics, LLC v. Arkwright Bearing Corp.",
      shortTitle: "Brenner Logistics",
      courtId: "ca6",
      court: "United States Court of Appeals for the Sixth Circuit",
      decidedAt: "2021-03-09T00:00:00Z",
      citation: "991 F.3d 402 (6th Cir. 2021)",
      fullCitation: "Brenner Logistics, LLC v. Arkwright Bearing Corp., 991 F.3d 402 (6th Cir. 2021)",
      weight: "controlling",
      citationCount: 41,
      fullTitle: "Brenner Logistics, LLC, Plaintiff-Appellant, v. Arkwright Bearing Corp., Defendant-Appellee",
      docketNumber: "20-3318",
      judges: "Before: Hallett, Ruiz and Pemberton, Circuit Judges.",
      disposition: "Reversed and remanded.",
      syllabus: "A certificate of conformance shipped with goods is an affirmation of fact that forms part of the basis of the bargain.",
      citations: [{ volume: "991", reporter: "F.3d", page: "402" }],
      opinions: [
        {
          id: "op_hfs_01",
          kind: "020lead",
          author: "Ruiz",
          perCuriam: false,
          paragraphs: opinionParagraphs(
            [
              "Brenner bought conveyor bearings from Arkwright under a supply agreement that incorporated a hardness requirement.",
              "A certificate of conformance that accompanies the goods is an affirmation of fact about them. The buyer need not show that it read the certificate before accepting the goods.",
              "Because Arkwright's own test records showed the lot out of tolerance when it issued the certificate, the district court erred in granting summary judgment to Arkwright.",
            ],
            408,
          ),
        },
        { id: "op_hfs_02", kind: "040dissent", author: "Pemberton", perCuriam: false, paragraphs: [{ t: "I would hold that a certificate issued after the bargain was struck cannot be part of its basis." }] },
      ],
      citesIds: ["auth_hfs_04"],
      parentheticals: [{ id: "par_a_01", text: "holding a certificate of conformance to be an express warranty", byId: "auth_hfs_03" }],
      attached: true,
    },
    {
      ...base,
      id: "auth_hfs_02",
      type: "CASE",
      title: "Delacroix Packaging, Inc. v. Ferro-Tek Components, Ltd.",
      shortTitle: "Delacroix Packaging",
      courtId: "ohioctapp",
      court: "Court of Appeals of Ohio, Tenth District",
      state: "OH",
      decidedAt: "2016-11-22T00:00:00Z",
      citation: "2016-Ohio-7712 (10th Dist.)",
      fullCitation: "Delacroix Packaging, Inc. v. Ferro-Tek Components, Ltd., 2016-Ohio-7712 (10th Dist.)",
      weight: "persuasive",
      citationCount: 9,
      opinions: [{ id: "op_hfs_03", kind: "010combined", author: null, perCuriam: true, paragraphs: opinionParagraphs(["Whether notice was given within a reasonable time is ordinarily a question of fact.", "Seven weeks' delay was not unreasonable as a matter of law where the buyer was investigating the cause."], 87) }],
      attached: true,
    },
    {
      ...base,
      id: "auth_hfs_03",
      type: "CASE",
      title: "Marlow Conveyor Co. v. Tessaly Steel, Inc.",
      shortTitle: "Marlow Conveyor",
      courtId: "ohsd",
      court: "United States District Court for the Southern District of Ohio",
      decidedAt: "2019-06-14T00:00:00Z",
      citation: "412 F. Supp. 3d 118 (S.D. Ohio 2019)",
      fullCitation: "Marlow Conveyor Co. v. Tessaly Steel, Inc., 412 F. Supp. 3d 118 (S.D. Ohio 2019)",
      weight: "potentially",
      citationCount: 14,
      opinions: [{ id: "op_hfs_04", kind: "020lead", author: "Castellanos", perCuriam: false, paragraphs: opinionParagraphs(["A buyer who covers in good faith and without unreasonable delay may recover the difference between the cost of cover and the contract price."], 121) }],
      citesIds: ["auth_hfs_01"],
      attached: true,
    },
    {
      ...base,
      id: "auth_hfs_04",
      type: "STATUTE",
      title: "Ohio Rev. Code § 1302.26 (express warranties)",
      courtId: null,
      court: null,
      state: "OH",
      decidedAt: null,
      citation: "Ohio Rev. Code § 1302.26",
      fullCitation: "Ohio Rev. Code Ann. § 1302.26",
      precedential: null,
      weight: "controlling",
      citationCount: 212,
      opinions: [],
      attached: true,
    },
    {
      ...base,
      id: "auth_hfs_05",
      type: "CASE",
      title: "Quillon Freight Lines v. Hartwell Machine Works",
      courtId: "ca7",
      court: "United States Court of Appeals for the Seventh Circuit",
      decidedAt: "2012-01-30T00:00:00Z",
      citation: "668 F.3d 233 (7th Cir. 2012)",
      fullCitation: "Quillon Freight Lines v. Hartwell Machine Works, 668 F.3d 233 (7th Cir. 2012)",
      weight: "outside",
      citationCount: 27,
      opinions: [{ id: "op_hfs_05", kind: "020lead", author: "Lindqvist", perCuriam: false, paragraphs: [{ t: "Consequential damages for lost throughput require proof with reasonable certainty; an internal estimate of cost per unit will not do." }] }],
      attached: false,
    },
  ];
}
