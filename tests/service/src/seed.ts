// Builds each matter's case data and the firm's records from the demo case on every reset.

import { closedMatterId, demoMatterId, foreignMatterId } from "./demo.ts";
import { clock, harrowCase } from "./demo/harrow.ts";
import { takePaperSnapshots } from "./demo/composerDocs.ts";
import type { AccountRecord, CaseData, FirmDetailRecord, FirmMemberRecord } from "./records.ts";
import type { World } from "./state.ts";

export function emptyCaseData(): CaseData {
  return {
    counts: [],
    elements: [],
    gaps: [],
    facts: [],
    factEvidence: [],
    factWitnesses: [],
    issues: [],
    contradictions: [],
    people: [],
    parties: [],
    affidavits: [],
    timeline: [],
    transactions: [],
    damages: [],
    requests: [],
    disclosure: { id: "draft", rule: "Fed. R. Civ. P. 26(a)(1)", people: [], documents: [], insurance: [] },
    productions: [],
    pleadings: [],
    responses: [],
    authorities: [],
    folders: [],
    propositions: [],
    documents: [],
    timeEntries: [],
    capturedTime: [],
    expenses: [],
    rates: [],
    suggestions: [],
    jobs: [],
    audit: [],
    deadlines: [],
    tasks: [],
    annotations: [],
    filesSettings: { allowFirmDrive: false, defaultFileLocation: "TAMBERON", composerDraftLocation: "TAMBERON", aiOnLocalFiles: false, fingerprintCheck: "OPEN", shareLabel: null },
    screens: [],
    ingestions: [],
    client: null,
    juryDemand: null,
  };
}

// The settled Pell matter: a little history, read-only.
function pellCase(): CaseData {
  const data = emptyCaseData();
  data.client = "Harrow Freight Systems, Inc.";
  data.juryDemand = false;
  data.counts.push({ id: "count_hp_1", number: 1, title: "Breach of contract", claimText: "Pell installed the Dayton conveyor four months late.", assertedBy: ["Harrow Freight Systems, Inc."], assertedAgainst: ["Pell Conveyor Works"], alternativeTo: null, theory: null, notes: "Settled for $185,000.00.", assessment: "SUPPORTED" });
  data.facts.push({ id: "fact_hp_001", code: "F-001", statement: "Pell agreed to pay $185,000.00 in settlement.", status: "ADMITTED", occurredAt: "2020-11-03T00:00:00Z", dateNote: null, elementIds: [], countNumbers: [1], amount: "185000.00", currency: "USD", attorneyNotes: null, entities: ["Pell Conveyor Works"], createdAt: "2020-11-04T09:00:00Z", version: "1" });
  data.factEvidence.push({ linkId: "fev_hp_1", factId: "fact_hp_001", evidenceId: "ev_hp_0001", relation: "SUPPORTS", pinCite: null, note: null, confirmed: true, aiConfidence: null });
  // Pell's installer, the one witness the settled case kept on file.
  data.people.push({
    id: "per_hp_01", fullName: "Curtis Pell", initials: null, role: "Installation manager", organization: "Pell Conveyor Works", partyRoles: ["NON_PARTY"],
    identity: "VERIFIED", aliases: [], email: null, phone: null, address: null, verificationSource: "Pell's answer", pseudonymRequired: false, notes: null, version: "1",
    witness: {
      designations: ["Fact witness"], stance: "ADVERSE", disclosureStatus: "POTENTIAL_TRIAL_WITNESS", attorneyApproved: true, relationship: "Ran the Dayton installation", contactSource: null, contactVerified: false,
      knowledge: [], expectedTestimony: [], interviews: [], outline: null, interviewNotes: null,
      questions: [{ id: "q_hp_01", category: "CROSS_EXAMINATION", question: "When did Pell first tell Harrow the installation would be late?", rationale: null, status: "OPEN", aiDrafted: false, leading: false, ordinal: 1, answer: null, answeredAt: null, interviewId: null }],
    },
  });
  data.timeEntries.push({ id: "te_hp_01", userId: "usr_dana", day: "2020-11-03", startedAt: "2020-11-03T14:00:00Z", endedAt: "2020-11-03T16:00:00Z", minutes: 120, narrative: "Finalise settlement agreement", source: "MANUAL", status: "EXPORTED", billable: true, taskCode: "L160", activityCode: "A104", approvedAt: "2020-11-04T09:00:00Z", exportedAt: "2020-12-01T09:00:00Z", updatedAt: "2020-12-01T09:00:00Z" });
  return data;
}

export function seedCases(world: World): Map<string, CaseData> {
  const seed = world.seed;
  const byCode = new Map(world.evidence.filter((e) => e.matterId === demoMatterId).map((e) => [e.code, e.id]));
  const harrow = harrowCase(
    world.now(),
    seed.facts.filter((f) => f.matterId === demoMatterId),
    seed.people.filter((p) => p.matterId === demoMatterId),
    (code) => byCode.get(code),
  );
  // A stamped production numbers the evidence it carries.
  for (const production of harrow.productions) {
    for (const item of production.items) {
      const record = world.evidence.find((e) => e.id === item.evidenceId);
      if (record && item.batesBegin) {
        record.batesBegin = item.batesBegin;
        record.batesEnd = item.batesEnd;
      }
    }
  }
  // The papers' citations remember their items as they were when cited.
  takePaperSnapshots(harrow.documents, world.evidence);
  // One item stands flagged for counsel's attention.
  const flagged = world.evidence.find((e) => e.id === "ev_hfs_0028");
  if (flagged) {
    flagged.flagged = { by: "Jordan Lee", at: clock(world.now()).at(3, 10, 15) };
    flagged.significanceNote = "Ortiz's 'we know 2209 was marginal' is the best admission we have.";
  }
  const cases = new Map<string, CaseData>([
    [demoMatterId, harrow],
    [closedMatterId, pellCase()],
  ]);
  for (const matter of seed.matters) if (!cases.has(matter.id)) cases.set(matter.id, emptyCaseData());
  // A colleague's timer runs on another open matter, so the demo case shows it as "Another case".
  const westmarch = cases.get(foreignMatterId);
  if (westmarch) {
    const startedAt = new Date(world.now() - 20 * 60_000).toISOString().replace(/\.\d{3}Z$/, "Z");
    westmarch.timeEntries.push({ id: "te_wo_01", userId: "usr_lee", day: startedAt.slice(0, 10), startedAt, endedAt: null, minutes: 20, narrative: "Draft separation agreement", source: "MANUAL", status: "RUNNING", billable: true, taskCode: null, activityCode: null, approvedAt: null, exportedAt: null, updatedAt: null });
  }
  return cases;
}

export function seedFirms(world: World): { details: Map<string, FirmDetailRecord>; members: FirmMemberRecord[]; accounts: Map<string, AccountRecord> } {
  const { at } = clock(world.now());
  const details = new Map<string, FirmDetailRecord>([
    ["firm_ashdown", { id: "firm_ashdown", address: "1200 Euclid Avenue, Suite 1800\nCleveland, OH 44115", phone: "+1 216 555 0140", mfaRequired: "COUNSEL", createdAt: "2016-02-01T09:00:00Z", updatedAt: "2024-03-18T11:20:00Z" }],
    ["firm_pryce_family", { id: "firm_pryce_family", address: "40 Public Square\nCleveland, OH 44113", phone: "+1 216 555 0188", mfaRequired: "OFF", createdAt: "2021-09-01T09:00:00Z", updatedAt: "2021-09-01T09:00:00Z" }],
  ]);
  const member = (id: string, name: string, email: string, role: FirmMemberRecord["role"], more: Partial<FirmMemberRecord> = {}): FirmMemberRecord => ({
    id,
    firmId: "firm_ashdown",
    name,
    email,
    role,
    status: "ACTIVE",
    mfaEnabled: true,
    lastActiveAt: at(0, 8, 0),
    active: true,
    ...more,
  });
  const members = [
    member("usr_dana", "Dana Okafor", "dokafor@ashdownpryce.example", "LEAD_ATTORNEY"),
    member("usr_lee", "Jordan Lee", "jlee@ashdownpryce.example", "ATTORNEY", { mfaEnabled: false, lastActiveAt: at(1, 16, 0) }),
    member("usr_sam", "Sam Whitfield", "swhitfield@ashdownpryce.example", "PARALEGAL", { lastActiveAt: at(2, 11, 30) }),
    member("usr_alicia", "Alicia Moreno", "amoreno@ashdownpryce.example", "ADMINISTRATOR", { lastActiveAt: at(5, 9, 0) }),
    member("usr_ben", "Ben Kessler", "bkessler@ashdownpryce.example", "ATTORNEY", { status: "INVITED", mfaEnabled: false, lastActiveAt: null }),
    member("usr_voss", "Helena Voss", "hvoss@vossengineering.example", "EXPERT", { mfaEnabled: false, lastActiveAt: null }),
    member("usr_alicia", "Alicia Moreno", "amoreno@ashdownpryce.example", "ADMINISTRATOR", { firmId: "firm_pryce_family", lastActiveAt: at(5, 9, 0) }),
  ];
  const accounts = new Map<string, AccountRecord>([
    ["usr_dana", { userId: "usr_dana", barNumber: "0087431 (Ohio)", phone: null, recoveryCodesLeft: 8 }],
    ["usr_lee", { userId: "usr_lee", barNumber: "0101522 (Ohio)", phone: "+1 216 555 0163", recoveryCodesLeft: 10 }],
  ]);
  return { details, members, accounts };
}
