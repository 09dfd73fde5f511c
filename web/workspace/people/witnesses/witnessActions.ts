// Every change a user makes to a witness. Each operation is an undoable
// action of the window's history (or a one-off where it cannot be undone);
// each refreshes the people queries after it ran, and again after an undo
// or redo. Ids made on the client go out with the creating request and the
// id in the reply is used from then on; versions are threaded the same way.

import { apiSend } from "../../../bridge";
import { fillPath, people, routes } from "../../../model";
import { createWithReadBack, performOnce, performUndoable } from "../../../shell/kit";
import { withPeopleConflictMessage } from "../conflict";
import { fetchWitness, fetchWitnesses } from "../readers";
import { isLiveStance } from "../labels";
import type { ExpectedItem, QuestionRow, WitnessView } from "../mappers";
import { changedFields, cleanText, localId, neighbourQuestion, nextQuestionPosition } from "./witnessModel";

export interface WitnessFields {
  fullName: string;
  role: string;
  organization: string;
  stance: string;
}

export interface WitnessEdit {
  fullName: string;
  role: string;
  organization: string;
  relationship: string;
  contactSource: string;
  address: string;
  email: string;
  phone: string;
}

export interface Designation {
  stance: string | null;
  disclosureStatus: string;
  designations: string[];
  attorneyApproved: boolean;
}

export interface QuestionFields {
  category: string;
  question: string;
  rationale: string;
  leading: boolean;
}

export interface ExpectedFields {
  subject: string;
  summary: string;
  source: string;
}

type Witness = Pick<WitnessView, "id" | "fullName">;
type WitnessWithTestimony = Pick<WitnessView, "id" | "fullName" | "expected">;

function send<T = unknown>(method: "POST" | "PATCH" | "DELETE", path: string, body: unknown = {}): Promise<T> {
  return apiSend<T>(method, path, body);
}

function idOf(reply: unknown, fallback: string): string {
  const id = (reply as { id?: unknown } | null)?.id;
  return typeof id === "string" && id !== "" ? id : fallback;
}

function versionOf(reply: unknown, fallback: string | null): string | null {
  const version = (reply as { version?: unknown } | null)?.version;
  return typeof version === "string" && version !== "" ? version : fallback;
}

/** The designation body: no "stance" key for a stance a user may not choose (the service keeps its own). */
export function designationBody(designation: Designation): people.WitnessDesignationUpdate {
  const body: people.WitnessDesignationUpdate = {
    disclosureStatus: designation.disclosureStatus as people.WitnessDesignationUpdate["disclosureStatus"],
    designations: designation.designations as people.WitnessDesignationUpdate["designations"],
    attorneyApproved: designation.attorneyApproved,
  };
  if (isLiveStance(designation.stance)) body.stance = designation.stance;
  return body;
}

const expectedStatusToast: Readonly<Record<string, (subject: string) => string>> = {
  ATTORNEY_APPROVED: (subject) => `Approved “${subject}”`,
  WITNESS_CONFIRMED: (subject) => `Recorded witness confirmation of “${subject}”`,
  AI_DRAFT_UNCONFIRMED: (subject) => `Withdrew approval of “${subject}”`,
};

/** `held` gives the ids of the witnesses the window lists now, or null when it lists none. */
export function witnessActions(matterId: string, refresh: () => unknown, held: () => string[] | null = () => null) {
  const witnessPath = (witnessId: string) => fillPath(routes.witnessGet.path, { matterId, witnessId });
  const questionPath = (witnessId: string, questionId: string) => fillPath(routes.questionPatch.path, { matterId, witnessId, questionId });
  const expectedPath = (witnessId: string, itemId: string) => fillPath(routes.testimonyDelete.path, { matterId, witnessId, itemId });

  async function create(fields: WitnessFields): Promise<string | null> {
    const fullName = fields.fullName.trim();
    let id = localId("w");
    const ok = await performUndoable({
      label: `Added ${fullName}`,
      run: async () => {
        const body: people.WitnessCreate = {
          id,
          fullName,
          role: cleanText(fields.role),
          organization: cleanText(fields.organization),
          stance: fields.stance as people.WitnessCreate["stance"],
        };
        const reply = await createWithReadBack(() => send("POST", fillPath(routes.witnesses.path, { matterId }), body), {
          key: `witnesses:${matterId}`,
          sent: { fullName, role: body.role ?? null, organization: body.organization ?? null, stance: body.stance ?? "NEUTRAL" },
          known: held(),
          list: async () => (await fetchWitnesses(matterId)).items,
          idOf: (row) => row.id,
          fieldsOf: (row) => ({ fullName: row.fullName, role: row.role, organization: row.organization, stance: row.stance }),
          found: (row): unknown => ({ id: row.id }),
          what: "the witness",
        });
        id = idOf(reply, id);
      },
      undo: () => send("DELETE", witnessPath(id)),
      refresh,
    });
    return ok ? id : null;
  }

  async function update(witness: WitnessView, fields: WitnessEdit): Promise<boolean> {
    const next = {
      fullName: fields.fullName.trim(),
      role: cleanText(fields.role),
      organization: cleanText(fields.organization),
      relationship: cleanText(fields.relationship),
      contactSource: cleanText(fields.contactSource),
      address: cleanText(fields.address),
      email: cleanText(fields.email),
      phone: cleanText(fields.phone),
    };
    const { changed, former } = changedFields<keyof WitnessEdit>(witness, next);
    if (Object.keys(changed).length === 0) return true;
    let version: string | null = witness.version || null;
    const patch = (values: Partial<Record<keyof WitnessEdit, unknown>>) =>
      withPeopleConflictMessage(
        async () => {
          const body = { ...values, ...(version !== null ? { ifVersion: version } : {}) };
          version = versionOf(await send("PATCH", witnessPath(witness.id), body), version);
        },
        refresh,
        witness.fullName,
      );
    return performUndoable({ label: `Updated ${next.fullName}`, run: () => patch(changed), undo: () => patch(former), refresh });
  }

  function designate(witness: WitnessView, designation: Designation): Promise<boolean> {
    const before: Designation = {
      stance: witness.stance,
      disclosureStatus: witness.disclosureStatus,
      designations: witness.designations,
      attorneyApproved: witness.attorneyApproved,
    };
    const post = (value: Designation) => send("POST", `${witnessPath(witness.id)}/designate`, designationBody(value));
    return performUndoable({
      label: `Changed designation of ${witness.fullName}`,
      run: () => post(designation),
      undo: () => post(before),
      refresh,
    });
  }

  /**
   * Creates a question and answers its id. After a lost reply the witness is
   * read back for it; `known` holds the question ids seen before the send, or
   * is null to read them first.
   */
  async function createQuestion(witnessId: string, body: people.QuestionCreate & { id: string }, known: readonly string[] | null): Promise<string> {
    const reply = await createWithReadBack(() => send("POST", `${witnessPath(witnessId)}/questions`, body), {
      key: `questions:${matterId}:${witnessId}`,
      sent: { category: body.category, question: body.question, rationale: body.rationale ?? null, leading: body.leading ?? false },
      known,
      list: async () => (await fetchWitness(matterId, witnessId)).questions,
      idOf: (row) => row.id,
      fieldsOf: (row) => ({ category: row.category, question: row.question, rationale: row.rationale ?? null, leading: row.leading }),
      found: (row): unknown => ({ id: row.id }),
      what: "the question",
    });
    return idOf(reply, body.id);
  }

  function addQuestion(witness: WitnessView, fields: QuestionFields): Promise<boolean> {
    let id = localId("q");
    const body = {
      category: fields.category as people.QuestionCreate["category"],
      question: fields.question.trim(),
      rationale: cleanText(fields.rationale),
      leading: fields.category === "CROSS_EXAMINATION" && fields.leading,
      ordinal: nextQuestionPosition(witness.questions),
    };
    return performUndoable({
      label: `Added a question for ${witness.fullName}`,
      run: async () => {
        id = await createQuestion(witness.id, { ...body, id }, witness.questions.map((question) => question.id));
      },
      undo: () => send("DELETE", questionPath(witness.id, id)),
      refresh,
    });
  }

  function removeQuestion(witness: Witness, question: QuestionRow): Promise<boolean> {
    let id = question.id;
    return performUndoable({
      label: `Removed a question for ${witness.fullName}`,
      run: () => send("DELETE", questionPath(witness.id, id)),
      undo: async () => {
        const body = {
          ordinal: question.position,
          category: question.category as people.QuestionCreate["category"],
          question: question.question,
          rationale: question.rationale,
          leading: question.leading,
          id,
        };
        id = await createQuestion(witness.id, body, null);
      },
      refresh,
    });
  }

  function removeAnsweredQuestion(witness: Witness, question: QuestionRow): Promise<boolean> {
    return performOnce(`Removed a question for ${witness.fullName}`, () => send("DELETE", questionPath(witness.id, question.id)), refresh);
  }

  async function moveQuestion(witness: WitnessView, question: QuestionRow, step: -1 | 1): Promise<boolean> {
    const neighbour = neighbourQuestion(witness, question, step);
    if (!neighbour) return false;
    const p = question.position;
    const q = neighbour.position;
    const [mine, theirs] = p !== q ? [q, p] : [q + step, q];
    const place = (own: number, other: number) =>
      Promise.all([
        send("PATCH", questionPath(witness.id, question.id), { ordinal: own }),
        send("PATCH", questionPath(witness.id, neighbour.id), { ordinal: other }),
      ]);
    return performUndoable({
      label: step < 0 ? "Moved question up" : "Moved question down",
      run: () => place(mine, theirs),
      undo: () => place(p, q),
      refresh,
    });
  }

  /**
   * Creates expected testimony and answers its id, reading the witness back
   * after a lost reply, as a question's create does.
   */
  async function createExpected(witnessId: string, body: people.TestimonyCreate & { id: string }, known: readonly string[] | null): Promise<string> {
    const reply = await createWithReadBack(() => send("POST", `${witnessPath(witnessId)}/expected`, body), {
      key: `expected:${matterId}:${witnessId}`,
      // The service keeps the source as the item's basis, empty when none was given.
      sent: { subject: body.subject, summary: body.summary, basis: body.source ?? "" },
      known,
      list: async () => (await fetchWitness(matterId, witnessId)).expected,
      idOf: (row) => row.id,
      fieldsOf: (row) => ({ subject: row.subject, summary: row.summary, basis: row.basis }),
      found: (row): unknown => ({ id: row.id }),
      what: "the expected testimony",
    });
    return idOf(reply, body.id);
  }

  function addExpected(witness: WitnessWithTestimony, fields: ExpectedFields): Promise<boolean> {
    let id = localId("x");
    const body = { subject: fields.subject.trim(), summary: fields.summary.trim(), source: cleanText(fields.source) };
    return performUndoable({
      label: `Added expected testimony for ${witness.fullName}`,
      run: async () => {
        id = await createExpected(witness.id, { ...body, id }, witness.expected.map((item) => item.id));
      },
      undo: () => send("DELETE", expectedPath(witness.id, id)),
      refresh,
    });
  }

  function removeExpected(witness: Witness, item: ExpectedItem): Promise<boolean> {
    let id = item.id;
    return performUndoable({
      label: `Removed expected testimony “${item.subject}”`,
      run: () => send("DELETE", expectedPath(witness.id, id)),
      undo: async () => {
        const body: people.TestimonyCreate & { id: string } = {
          subject: item.subject,
          summary: item.summary,
          source: item.basis || item.source,
          status: item.status as people.TestimonyCreate["status"],
          id,
        };
        if (people.KnowledgeSourceType.has(item.sourceType)) body.sourceType = item.sourceType;
        if (item.knowledgeType) body.knowledgeType = item.knowledgeType as people.TestimonyCreate["knowledgeType"];
        id = await createExpected(witness.id, body, null);
      },
      refresh,
    });
  }

  function setExpectedStatus(witness: Witness, item: ExpectedItem, status: string): Promise<boolean> {
    const post = (value: string) => send("POST", `${expectedPath(witness.id, item.id)}/status`, { status: value });
    const former = item.status;
    return performUndoable({
      label: (expectedStatusToast[status] ?? expectedStatusToast.WITNESS_CONFIRMED)(item.subject),
      run: () => post(status),
      undo: async () => {
        // Approval is given only to confirmed testimony, so a withdrawn approval comes back in two steps.
        if (former === "ATTORNEY_APPROVED" && status === "AI_DRAFT_UNCONFIRMED") {
          await post("WITNESS_CONFIRMED");
          await post("ATTORNEY_APPROVED");
        } else {
          await post(former);
        }
      },
      refresh,
    });
  }

  return { create, update, designate, addQuestion, removeQuestion, removeAnsweredQuestion, moveQuestion, addExpected, removeExpected, setExpectedStatus };
}

export type WitnessActions = ReturnType<typeof witnessActions>;
