// People of the record, the witnesses among them (with designations, knowledge, expected
// testimony, interviews and questions), and the witnesses' affidavits under review. A witness
// is a person of the case with a witness file; both are addressed by the person's id.

import type { AffidavitSummary, PersonDetail, PersonSummary, WitnessDetail, WitnessSummary } from "../../../../web/model/people";
import type { Handlers } from "../contract.ts";
import { json } from "../http.ts";
import type { AffidavitRecord, CaseData, PersonRecord, TestimonyRecord, WitnessRecord } from "../records.ts";
import type { Context } from "../route.ts";
import type { World } from "../state.ts";
import { factCounts } from "./claims.ts";
import { visibleEvidence } from "./matters.ts";
import { bump, byId, can, checkVersion, conflict, created, demand, evidenceOf, find, itemList, ok, patch, readCase, remove, unique, wordCount, writeCase, type Access } from "./common.ts";

function initialsOf(name: string): string | null {
  const letters = name
    .replace(/^(Dr|Mr|Mrs|Ms|Prof)\.?\s+/i, "")
    .split(/\s+/)
    .filter(Boolean)
    .map((w) => w[0].toUpperCase());
  return letters.length > 0 ? letters.join("").slice(0, 3) : null;
}

function surname(name: string): string {
  return name.split(/\s+/).at(-1) ?? name;
}

// Evidence that names the person: items they hold as custodian, or whose title or description
// mentions them.
function mentionedIn(world: World, matterId: string, who: PersonRecord) {
  const last = surname(who.fullName).toLowerCase();
  return visibleEvidence(world, matterId).filter(
    (e) => e.custodian === who.fullName || (last.length > 2 && `${e.title} ${e.description ?? ""}`.toLowerCase().includes(last)),
  );
}

function personSummary(world: World, matterId: string, data: CaseData, who: PersonRecord): PersonSummary {
  return {
    id: who.id,
    fullName: who.fullName,
    initials: who.initials,
    role: who.role,
    organization: who.organization,
    partyRoles: unique([...who.partyRoles, ...data.parties.filter((p) => p.personId === who.id).map((p) => p.role)]),
    identity: who.identity,
    facts: data.factWitnesses.filter((l) => l.personId === who.id).length,
    evidence: mentionedIn(world, matterId, who).length,
  };
}

function personDetail(world: World, matterId: string, data: CaseData, who: PersonRecord): PersonDetail {
  return {
    ...personSummary(world, matterId, data, who),
    aliases: who.aliases,
    email: who.email,
    phone: who.phone,
    address: who.address,
    verificationSource: who.verificationSource,
    pseudonymRequired: who.pseudonymRequired,
    notes: who.notes,
    mentionedIn: mentionedIn(world, matterId, who).map((e) => ({ id: e.id, code: e.code, title: e.title })),
    version: who.version,
  };
}

// The documents of a witness: what they hold, what their knowledge and testimony rest on, and
// what is linked through their facts.
function witnessDocuments(world: World, matterId: string, data: CaseData, who: PersonRecord, witness: WitnessRecord) {
  const factIds = new Set(data.factWitnesses.filter((l) => l.personId === who.id).map((l) => l.factId));
  const linked = new Set(data.factEvidence.filter((l) => factIds.has(l.factId)).map((l) => l.evidenceId));
  const held = mentionedIn(world, matterId, who).map((e) => e.id);
  const cited = [...witness.knowledge.flatMap((k) => k.evidenceIds), ...witness.expectedTestimony.flatMap((t) => t.evidence.map((e) => e.evidenceId))];
  return unique([...held, ...cited, ...linked]).flatMap((id) => {
    const item = evidenceOf(world, matterId, id);
    return item ? [{ id: item.id, code: item.code, title: item.title, privilege: item.privilege as WitnessDetail["documents"][number]["privilege"], linked: linked.has(id), canAuthenticate: item.custodian === who.fullName }] : [];
  });
}

function witnessSummary(world: World, matterId: string, data: CaseData, who: PersonRecord, witness: WitnessRecord): WitnessSummary {
  const affidavits = data.affidavits.filter((a) => a.witnessId === who.id).sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
  return {
    id: who.id,
    fullName: who.fullName,
    initials: who.initials,
    role: who.role,
    organization: who.organization,
    designations: witness.designations,
    stance: witness.stance,
    disclosureStatus: witness.disclosureStatus,
    attorneyApproved: witness.attorneyApproved,
    facts: data.factWitnesses.filter((l) => l.personId === who.id).length,
    evidence: witnessDocuments(world, matterId, data, who, witness).length,
    contradictions: data.contradictions.filter((c) => c.personIds.includes(who.id)).length,
    testimony: witness.expectedTestimony.length,
    affidavitStatus: affidavits[0]?.status ?? null,
  };
}

function testimonyOf(world: World, matterId: string, t: TestimonyRecord) {
  return {
    id: t.id,
    subject: t.subject,
    summary: t.summary,
    basis: t.basis,
    sourceType: t.sourceType,
    knowledgeType: t.knowledgeType,
    status: t.status,
    evidence: t.evidence.flatMap((e) => {
      const item = evidenceOf(world, matterId, e.evidenceId);
      return item ? [{ id: item.id, code: item.code, relation: e.relation }] : [];
    }),
  };
}

function witnessDetail(ctx: Context, access: Access, who: PersonRecord): WitnessDetail {
  const { world } = ctx;
  const { matter, data } = access;
  const witness = who.witness!;
  // Interviews, questions and expected testimony are work product.
  const workProduct = can(ctx, matter, "workproduct.read");
  const links = data.factWitnesses.filter((l) => l.personId === who.id);
  const facts = links.flatMap((l) => data.facts.filter((f) => f.id === l.factId).map((f) => ({ link: l, fact: f })));
  const side = (statement: string, sources: WitnessDetail["contradictions"][number]["a"]["sources"]) => ({ statement, sources });
  return {
    ...witnessSummary(world, matter.id, data, who, witness),
    relationship: witness.relationship,
    address: who.address,
    email: who.email,
    phone: who.phone,
    contactSource: witness.contactSource,
    contactVerified: witness.contactVerified,
    knowledge: witness.knowledge.map((k) => ({
      id: k.id,
      subject: k.subject,
      basis: k.basis,
      evidence: k.evidenceIds.flatMap((id) => {
        const item = evidenceOf(world, matter.id, id);
        return item ? [{ id: item.id, code: item.code }] : [];
      }),
      aiDrafted: k.aiDrafted,
      confirmedByWitness: k.confirmedByWitness,
      confirmedByAttorney: k.confirmedByAttorney,
    })),
    counts: unique(facts.flatMap(({ fact }) => factCounts(data, fact)))
      .sort((a, b) => a - b)
      .flatMap((n) => data.counts.filter((c) => c.number === n).map((c) => ({ id: c.id, number: c.number, title: c.title }))),
    factLinks: facts.map(({ link, fact }) => ({ id: fact.id, code: fact.code, statement: fact.statement, relation: link.relation, basis: link.basis, factStatus: fact.status })),
    documents: witnessDocuments(world, matter.id, data, who, witness),
    expectedTestimony: workProduct ? witness.expectedTestimony.map((t) => testimonyOf(world, matter.id, t)) : null,
    contradictions: data.contradictions
      .filter((c) => c.personIds.includes(who.id))
      .map((c) => ({ id: c.id, code: c.code, a: side(c.statementA, c.sourcesA), b: side(c.statementB, c.sourcesB), whyConflict: c.whyConflict, status: c.status })),
    affidavits: data.affidavits.filter((a) => a.witnessId === who.id).map((a) => ({ id: a.id, title: a.title, status: a.status, submittedAt: a.submittedAt })),
    interviews: workProduct ? witness.interviews : null,
    questions: workProduct ? [...witness.questions].sort((a, b) => a.ordinal - b.ordinal) : null,
    version: who.version,
  };
}

function requireWitness(data: CaseData, id: string): PersonRecord & { witness: WitnessRecord } {
  const who = find(data.people, (p) => p.id === id && p.witness !== null, "That witness isn't in this case.");
  return who as PersonRecord & { witness: WitnessRecord };
}

function newPerson(world: World, fields: Partial<PersonRecord> & Pick<PersonRecord, "fullName">): PersonRecord {
  return {
    id: world.nextId("per"),
    initials: initialsOf(fields.fullName),
    role: null,
    organization: null,
    partyRoles: [],
    identity: "UNVERIFIED",
    aliases: [],
    email: null,
    phone: null,
    address: null,
    verificationSource: null,
    pseudonymRequired: false,
    notes: null,
    version: "1",
    witness: null,
    ...fields,
  };
}

function emptyWitness(stance: WitnessRecord["stance"]): WitnessRecord {
  return {
    designations: [],
    stance,
    disclosureStatus: "NOT_EVALUATED",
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
  };
}

// Everything that names a person moves to another (a merge) or lets go of them (a deletion).
function repoint(data: CaseData, from: string, to: string | null): void {
  for (const link of data.factWitnesses) if (link.personId === from && to !== null) link.personId = to;
  if (to === null) remove(data.factWitnesses, (l) => l.personId === from);
  else {
    // A merge must not leave two links of one person to one fact.
    const seen = new Set<string>();
    remove(data.factWitnesses, (l) => {
      const key = `${l.factId}|${l.personId}`;
      const twice = seen.has(key);
      seen.add(key);
      return twice;
    });
  }
  const swap = (ids: string[]) => unique(ids.flatMap((id) => (id === from ? (to === null ? [] : [to]) : [id])));
  for (const c of data.contradictions) c.personIds = swap(c.personIds);
  for (const e of data.timeline) e.peopleIds = swap(e.peopleIds);
  for (const e of data.elements) e.witnessIds = swap(e.witnessIds);
  for (const d of data.damages) d.witnessIds = swap(d.witnessIds);
  for (const g of data.gaps) if (g.personId === from) g.personId = to;
  for (const p of data.parties) if (p.personId === from) p.personId = to;
  for (const a of data.affidavits) if (a.witnessId === from) a.witnessId = to;
  for (const t of data.transactions) {
    if (t.senderId === from) t.senderId = to;
    if (t.receiverId === from) t.receiverId = to;
  }
}

function affidavitSummary(a: AffidavitRecord): AffidavitSummary {
  return {
    id: a.id,
    title: a.title,
    witnessId: a.witnessId,
    witnessName: a.witnessName,
    status: a.status,
    submittedAt: a.submittedAt,
    words: wordCount(a.body.join(" ")),
    reviewedBy: a.reviewedBy,
    updatedAt: a.updatedAt,
  };
}

const reviewOutcome = { REVIEWING: "UNDER_REVIEW", ACCEPT: "ACCEPTED", RETURN: "RETURNED_FOR_REVISION" } as const;

const contactKeys = ["address", "email", "phone"] as const;

export const peopleHandlers: Handlers = {
  witnesses: (ctx) => {
    const { matter, data } = readCase(ctx);
    const rows = data.people.filter((p) => p.witness !== null).map((p) => witnessSummary(ctx.world, matter.id, data, p, p.witness!));
    return json(200, itemList(rows));
  },
  witnessGet: (ctx) => {
    const access = readCase(ctx);
    return json(200, witnessDetail(ctx, access, requireWitness(access.data, ctx.params.witnessId)));
  },
  // The client proposes an id; the service keeps its own, which the reply carries.
  witnessCreate: (ctx) => {
    const access = writeCase(ctx, "person.edit");
    const body = ctx.input.body;
    const who = newPerson(ctx.world, { fullName: body.fullName, role: body.role ?? null, organization: body.organization ?? null, witness: emptyWitness(body.stance) });
    access.data.people.push(who);
    return created(witnessDetail(ctx, access, who));
  },
  witnessPatch: (ctx) => {
    const access = writeCase(ctx, "person.edit");
    const who = requireWitness(access.data, ctx.params.witnessId);
    const body = ctx.input.body;
    checkVersion(who, body, who.fullName);
    const { relationship, contactSource, ...personal } = body;
    patch(who, personal);
    patch(who.witness, { relationship, contactSource });
    if (typeof body.fullName === "string") who.initials = initialsOf(body.fullName);
    bump(who);
    return json(200, witnessDetail(ctx, access, who));
  },
  // The person stays in the case; only the witness file goes.
  witnessDelete: (ctx) => {
    const { data } = writeCase(ctx, "person.edit");
    requireWitness(data, ctx.params.witnessId).witness = null as unknown as WitnessRecord;
    return ok();
  },
  witnessDesignate: (ctx) => {
    const access = writeCase(ctx, "witness.designate");
    const who = requireWitness(access.data, ctx.params.witnessId);
    const body = ctx.input.body;
    const trial = "Potential trial witness";
    if (body.designations.includes(trial) !== who.witness.designations.includes(trial)) demand(ctx, access.matter, "trial-witness.designate");
    if (body.stance !== undefined) who.witness.stance = body.stance;
    who.witness.disclosureStatus = body.disclosureStatus;
    who.witness.designations = unique(body.designations);
    who.witness.attorneyApproved = body.attorneyApproved;
    bump(who);
    return json(200, witnessDetail(ctx, access, who));
  },
  witnessOutline: (ctx) => {
    const { data } = writeCase(ctx, "person.edit");
    const who = requireWitness(data, ctx.params.witnessId);
    who.witness.outline = ctx.input.body.sections;
    return json(200, { sections: who.witness.outline });
  },
  witnessInterviewNotes: (ctx) => {
    const { data } = writeCase(ctx, "person.edit");
    const who = requireWitness(data, ctx.params.witnessId);
    who.witness.interviewNotes = ctx.input.body.sections;
    return json(200, { sections: who.witness.interviewNotes });
  },
  questionCreate: (ctx) => {
    const { data } = writeCase(ctx, "person.edit");
    const who = requireWitness(data, ctx.params.witnessId);
    const body = ctx.input.body;
    const last = who.witness.questions.reduce((max, q) => Math.max(max, q.ordinal), 0);
    const question = {
      id: ctx.world.nextId("q"),
      category: body.category,
      question: body.question,
      rationale: body.rationale ?? null,
      status: "OPEN",
      aiDrafted: false,
      leading: body.leading,
      ordinal: body.ordinal ?? last + 1,
      answer: null,
      answeredAt: null,
      interviewId: null,
    };
    who.witness.questions.push(question);
    return created(question);
  },
  questionPatch: (ctx) => {
    const { data } = writeCase(ctx, "person.edit");
    const who = requireWitness(data, ctx.params.witnessId);
    const question = byId(who.witness.questions, ctx.params.questionId, "question");
    const body = ctx.input.body;
    if (body.answer !== undefined) {
      question.answeredAt = body.answer === null ? null : ctx.world.stamp();
      question.status = body.answer === null ? "OPEN" : "ANSWERED";
    }
    patch(question, body);
    return json(200, question);
  },
  questionDelete: (ctx) => {
    const { data } = writeCase(ctx, "person.edit");
    const who = requireWitness(data, ctx.params.witnessId);
    byId(who.witness.questions, ctx.params.questionId, "question");
    remove(who.witness.questions, (q) => q.id === ctx.params.questionId);
    return ok();
  },
  testimonyCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "person.edit");
    const who = requireWitness(data, ctx.params.witnessId);
    const body = ctx.input.body;
    if (body.status === "ATTORNEY_APPROVED") demand(ctx, matter, "testimony.approve");
    const item: TestimonyRecord = {
      id: ctx.world.nextId("et"),
      subject: body.subject,
      summary: body.summary,
      basis: body.source ?? "",
      sourceType: body.sourceType ?? "WITNESS_INTERVIEW",
      knowledgeType: body.knowledgeType ?? "UNKNOWN",
      status: body.status ?? "AI_DRAFT_UNCONFIRMED",
      evidence: [],
    };
    who.witness.expectedTestimony.push(item);
    return created(testimonyOf(ctx.world, matter.id, item));
  },
  testimonyDelete: (ctx) => {
    const { data } = writeCase(ctx, "person.edit");
    const who = requireWitness(data, ctx.params.witnessId);
    byId(who.witness.expectedTestimony, ctx.params.itemId, "testimony item");
    remove(who.witness.expectedTestimony, (t) => t.id === ctx.params.itemId);
    return ok();
  },
  // Approval follows the witness's confirmation: it is given only to confirmed testimony.
  testimonyStatus: (ctx) => {
    const { matter, data } = writeCase(ctx, "person.edit");
    const who = requireWitness(data, ctx.params.witnessId);
    const item = byId(who.witness.expectedTestimony, ctx.params.itemId, "testimony item");
    const status = ctx.input.body.status;
    if (status === "ATTORNEY_APPROVED") {
      demand(ctx, matter, "testimony.approve");
      if (item.status !== "WITNESS_CONFIRMED" && item.status !== "ATTORNEY_APPROVED") {
        throw conflict("Testimony is approved only once the witness has confirmed it.");
      }
    }
    item.status = status;
    return json(200, testimonyOf(ctx.world, matter.id, item));
  },

  people: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, { ...itemList(data.people.map((p) => personSummary(ctx.world, matter.id, data, p))), parties: data.parties });
  },
  personGet: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, personDetail(ctx.world, matter.id, data, byId(data.people, ctx.params.personId, "person")));
  },
  personCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "person.edit");
    const body = ctx.input.body;
    const who = newPerson(ctx.world, { fullName: body.fullName, role: body.role ?? null, organization: body.organization ?? null, email: body.email ?? null, phone: body.phone ?? null });
    data.people.push(who);
    return created(personDetail(ctx.world, matter.id, data, who));
  },
  personPatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "person.edit");
    const who = byId(data.people, ctx.params.personId, "person");
    const body = ctx.input.body;
    checkVersion(who, body, who.fullName);
    const { identityVerified, ...fields } = body;
    patch(who, fields);
    if (identityVerified !== undefined) who.identity = identityVerified ? "VERIFIED" : who.fullName.includes(" ") ? "UNVERIFIED" : "INITIALS_ONLY";
    if (typeof body.fullName === "string") who.initials = initialsOf(body.fullName);
    bump(who);
    return json(200, personDetail(ctx.world, matter.id, data, who));
  },
  personDelete: (ctx) => {
    const { data } = writeCase(ctx, "person.edit");
    const who = byId(data.people, ctx.params.personId, "person");
    repoint(data, who.id, null);
    remove(data.people, (p) => p.id === who.id);
    return ok();
  },
  personResolve: (ctx) => {
    const { matter, data } = writeCase(ctx, "person.edit");
    const who = byId(data.people, ctx.params.personId, "person");
    const body = ctx.input.body;
    if (who.fullName !== body.fullName && !who.aliases.includes(who.fullName)) who.aliases.push(who.fullName);
    who.fullName = body.fullName;
    who.initials = initialsOf(body.fullName);
    who.verificationSource = body.verificationSource;
    who.pseudonymRequired = body.pseudonymRequired;
    who.identity = "VERIFIED";
    bump(who);
    return json(200, personDetail(ctx.world, matter.id, data, who));
  },
  // The merged person's links, names and witness file pass to the one that remains.
  personMerge: (ctx) => {
    const { matter, data } = writeCase(ctx, "person.edit");
    const who = byId(data.people, ctx.params.personId, "person");
    const into = byId(data.people, ctx.input.body.intoId, "person");
    if (into.id === who.id) throw conflict("A person can't be merged into themselves.");
    repoint(data, who.id, into.id);
    into.aliases = unique([...into.aliases, who.fullName, ...who.aliases]).filter((a) => a !== into.fullName);
    for (const key of contactKeys) into[key] ??= who[key];
    into.witness ??= who.witness;
    remove(data.people, (p) => p.id === who.id);
    bump(into);
    return json(200, personDetail(ctx.world, matter.id, data, into));
  },

  affidavits: (ctx) => {
    const { data } = readCase(ctx);
    return json(200, itemList(data.affidavits.map(affidavitSummary)));
  },
  affidavitGet: (ctx) => {
    const { data } = readCase(ctx);
    const a = byId(data.affidavits, ctx.params.affidavitId, "affidavit");
    return json(200, { ...a, ...affidavitSummary(a) });
  },
  affidavitReview: (ctx) => {
    const { data } = writeCase(ctx, "affidavit.review");
    const a = byId(data.affidavits, ctx.params.affidavitId, "affidavit");
    // A drafted statement has not been handed in and a signed one is final; every other state takes a decision.
    if (a.status === "DRAFT" || a.status === "SIGNED") throw conflict("This affidavit isn't waiting for review.");
    const body = ctx.input.body;
    a.status = reviewOutcome[body.decision as keyof typeof reviewOutcome];
    if (body.reviewNote !== undefined) a.reviewNote = body.reviewNote;
    a.reviewedBy = ctx.world.userName(ctx.session.userId);
    a.reviewedAt = ctx.world.stamp();
    a.updatedAt = a.reviewedAt;
    return json(200, { ...a, ...affidavitSummary(a) });
  },
};
